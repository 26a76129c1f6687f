#pragma once
// The standalone cabinet emulator's line side: a serial port, opened again when it fails, or a
// TCP port that takes any number of clients. Each request frame goes to the cabinets, and the
// reply goes back where the request came from. Controls arrive on standard input and as timed
// keys; every frame and event is written to the log as it happens.
#include <cstdio>

#include "host/line_config.h"
#include "tools/cabinet_emulator/cabinet_bus.h"
#include "tools/cabinet_emulator/emulator_options.h"

namespace toran::cabinet_emulator {

// Runs until "quit" on standard input, a termination signal or the end of --seconds; returns
// the process's exit code. A port that cannot be listened on ends it at once with 1.
int RunEmulator(const EmulatorOptions& options, CabinetBus& bus, std::FILE* log);

}  // namespace toran::cabinet_emulator
