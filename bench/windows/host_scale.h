#pragma once
// A host's whole exchange loop through the real DLL: many objects, each offered a send once a
// round and, when it sends, given the reply, round after round, in real time or back to back.
#include "host/plugin_table.h"

namespace bench {

using PluginExports = toran::host::PluginTable;

struct HostScalePlan {
  int objects = 10000;
  int rounds = 20;
  // Rounds between two requests of one object (the poll period), or 0: a request at every
  // offer.
  int poll_period_rounds = 60;
  // The length of a round in real time; 0 runs the rounds back to back.
  double round_seconds = 1.0;
  // Entries of the schedule that every object follows in coordinated mode; 0: autonomous mode,
  // no schedule.
  int schedule_entries = 0;
};

// wineserver_pid: the Linux process id of the Wine server of this prefix, whose CPU is counted
// beside the process's; 0 when it is not known.
void RunHostScale(const PluginExports& exports, const HostScalePlan& plan, int wineserver_pid);

// What the Wine server spends while this process sleeps for the given time: the share of the
// prefix's other programs (Wine's own services), which every host-scale figure of the server
// includes.
void PrintIdleServerShare(double seconds, int wineserver_pid);

}  // namespace bench
