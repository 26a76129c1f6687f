#pragma once
// host_simulator decode: describes a frame given in hex and, with --through-plugin, hands it to
// the plug-in's ConvertToIn on a fresh record and shows what that concluded.
#include "tools/host_simulator/sim_options.h"

namespace toran::host_simulator {

// The exit code: 0, or 2 when the bytes are no hex or the DLL cannot be used.
int RunDecode(const CommandLine& line);

}  // namespace toran::host_simulator
