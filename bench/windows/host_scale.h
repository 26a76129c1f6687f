#pragma once
// A host's whole exchange loop through the real DLL: many objects, each offered a send once a
// round and, when it sends, given the reply, round after round.
#include "bench/windows/plugin_exports.h"

namespace bench {

struct HostScalePlan {
  int objects = 10000;
  int rounds = 120;
  // Rounds between two requests of one object (the poll period), or 0: a request at every
  // offer.
  int poll_period_rounds = 60;
  // The length of a round in real time; 0 runs the rounds back to back.
  double round_seconds = 0.02;
};

void RunHostScale(const PluginExports& exports, const HostScalePlan& plan);

}  // namespace bench
