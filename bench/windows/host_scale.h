#pragma once
// A host's whole exchange loop through the real DLL: many objects, each offered a send and,
// when it sends, given a reply, round after round.
#include "bench/windows/plugin_exports.h"

namespace bench {

void RunHostScale(const PluginExports& exports, int objects, int rounds);

}  // namespace bench
