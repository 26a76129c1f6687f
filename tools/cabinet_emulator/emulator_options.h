#pragma once
// The standalone cabinet emulator's command line, read into what it asks for or into one
// message that names the argument at fault ("--seconds abc: not a number of seconds").
// Platform-neutral: the arguments are UTF-8 texts; the Windows program converts them.
//   cabinet_emulator CONFIG --serial PORT [--baud N] [--format 8N1] [options]
//   cabinet_emulator CONFIG --listen tcp:[HOST:]PORT [options]
//   options: [--key SECONDS:NUMBER:KEY]... [--seconds N] [--gap-limit MS] [--paced]
#include <chrono>
#include <string>
#include <vector>

#include "host/line_config.h"

namespace toran::cabinet_emulator {

struct EmulatorOptions {
  std::string config_path;  // UTF-8
  host::LineConfig serial;  // kind kSerial: serve this port
  std::string listen_host;  // else listen for TCP clients here ("0.0.0.0": everywhere)
  unsigned listen_port = 0;
  struct TimedKey {
    double at_seconds = 0;
    std::string control;  // "F 2"
  };
  std::vector<TimedKey> keys;
  double seconds = 0;  // 0: until quit, end of input is not the end
  std::chrono::milliseconds gap_limit{200};
  // On a serial port: each reply's bytes go out at the baud rate, after the time its request
  // took, as on a wire; for a pseudo-terminal, which passes any number of bytes at once.
  bool paced = false;
};

struct ParsedEmulatorLine {
  EmulatorOptions options;
  bool help = false;  // --help: the usage, and nothing else
  std::string error;  // empty when the line was read
};

// args without the program's name.
ParsedEmulatorLine ParseEmulatorLine(const std::vector<std::string>& args);

// Every option, the controls and the exit codes, for --help.
std::string EmulatorUsage();

}  // namespace toran::cabinet_emulator
