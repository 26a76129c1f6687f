#pragma once
// The standalone cabinet emulator's line side: a serial port, opened again when it fails, or a
// TCP port that takes any number of clients. Each request frame goes to the cabinets, and the
// reply goes back where the request came from. Controls arrive on standard input and as timed
// keys; every frame and event is written to the log as it happens.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cabinet_emulator/cabinet_bus.h"
#include "host/line_config.h"

namespace toran::tools {

struct EmulatorOptions {
  std::string config_path;
  LineConfig serial;        // kind kSerial: serve this port
  std::string listen_host;  // else listen for TCP clients here ("0.0.0.0": everywhere)
  unsigned listen_port = 0;
  struct TimedKey {
    double at_seconds = 0;
    std::string control;  // "F 2"
  };
  std::vector<TimedKey> keys;
  double seconds = 0;  // 0: until quit, end of input is not the end
  std::chrono::milliseconds gap_limit{200};
};

// Runs until "quit" on standard input, a termination signal or the end of --seconds; returns
// the process's exit code. A port that cannot be listened on ends it at once with 1.
int RunEmulator(const EmulatorOptions& options, CabinetBus& bus, std::FILE* log);

}  // namespace toran::tools
