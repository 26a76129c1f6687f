// cabinet_emulator: stands in for ТОРАН-1 cabinets on a real line, so that a dispatch program
// with the plug-in (or the host simulator) can be tried before the hardware is there.
//   cabinet_emulator CONFIG --serial PORT [--baud N] [--format 8N1] [options]
//   cabinet_emulator CONFIG --listen tcp:[HOST:]PORT [options]
// options: [--key SECONDS:NUMBER:KEY]... [--seconds N] [--gap-limit MS] (emulator_options.h)
// CONFIG is a host simulator configuration: each [object] is a cabinet answering its address,
// with its cabinet.* behaviour. Lines "KEY [NUMBER]" on standard input tell a cabinet F (fault),
// T (tamper), C (failed check), L (link lost/back), R (repoll), G (garbled), H (short),
// A (another cabinet's) or D (late reply); "quit" ends.
// Exit codes: 0 done, 1 the work failed, 2 a mistake in the command line or the configuration.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "host/console_output.h"
#include "host/frame_decode.h"
#include "host/site_config.h"
#include "host/site_loader.h"
#include "tools/cabinet_emulator/cabinet_bus.h"
#include "tools/cabinet_emulator/emulator_options.h"
#include "tools/cabinet_emulator/emulator_server.h"
#include "tools/cabinet_emulator/emulator_texts.h"

namespace {

using namespace toran::host;
using namespace toran::cabinet;
using namespace toran::exchange;
using namespace toran::cabinet_emulator;

int Mistake(const std::string& message) {
  std::fprintf(stderr, "cabinet_emulator: %s\n%s\n", message.c_str(),
               Say(toran::cabinet_emulator::EmulatorText::kSeeHelp).c_str());
  return 2;
}

int Run(const std::vector<std::string>& args) {
  const toran::cabinet_emulator::ParsedEmulatorLine line =
      toran::cabinet_emulator::ParseEmulatorLine(args);
  if (line.help) {
    const std::string keys = Say(HostText::kObjectKeysUsage, {ObjectKeyNames()});
    return std::fputs((toran::cabinet_emulator::EmulatorUsage() + keys).c_str(), stdout), 0;
  }
  if (!line.error.empty()) return Mistake(line.error);
  const toran::cabinet_emulator::EmulatorOptions& o = line.options;

  // The site's loader, as every program reads the file: its other sections passed over, every
  // mistake listed, a missing schedule file a warning.
  static constexpr std::string_view kSections[] = {"object"};
  toran::host::SiteReading reading;
  reading.sections = kSections;
  const toran::host::LoadedSite site = toran::host::LoadSite(o.config_path, reading);
  for (const std::string& e : toran::host::ErrorLines(site.mistakes.errors()))
    std::fprintf(stderr, "%s\n", e.c_str());
  for (const std::string& w : toran::host::WarningLines(site.mistakes.warnings()))
    std::fprintf(stderr, "%s\n", w.c_str());
  if (!site.ok()) return 2;
  std::vector<ObjectConfig> objects;
  for (const toran::host::SiteObject& c : site.objects) objects.push_back(c.config);
  std::string error;
  const auto bus = toran::cabinet_emulator::CabinetBus::Make(objects, &error);
  if (!bus) {
    std::fprintf(stderr, "%s: %s\n", o.config_path.c_str(), error.c_str());
    return 2;
  }
  for (const auto& key : o.keys) {
    // A timed key for a cabinet the configuration does not have is a mistake of the command.
    const std::string number = key.control.substr(2);
    bool found = false;
    for (const ObjectConfig& c : objects) found |= std::to_string(c.number) == number;
    if (!found) return Mistake(Say(toran::cabinet_emulator::EmulatorText::kKeyNoCabinet, {number}));
  }
  return RunEmulator(o, *bus, stdout);
}

int Main(const std::vector<std::string>& args) {
  try {
    return Run(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cabinet_emulator: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "cabinet_emulator: %s\n",
                 Say(toran::cabinet_emulator::EmulatorText::kUnexpectedFailure).c_str());
  }
  return 1;
}

// The control thread may still be waiting on standard input: the process ends without
// unwinding, once the console has everything that was written.
[[noreturn]] void End(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace

#ifdef _WIN32
// The wide command line, so that a configuration's name may hold any character.
int wmain(int argc, wchar_t** argv) {
  int code = 1;
  {
    const Utf8Console console;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
      const int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
      std::string arg(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
      if (n > 0) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, arg.data(), n, nullptr, nullptr);
      arg.pop_back();  // the converted terminating zero
      args.push_back(std::move(arg));
    }
    code = Main(args);
  }
  End(code);
}
#else
int main(int argc, char** argv) {
  End(Main(std::vector<std::string>(argv + 1, argv + argc)));
}
#endif
