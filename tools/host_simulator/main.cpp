// host_simulator: plays the dispatch program for toran_01_razid.dll on one machine. It loads
// the DLL by name, lays out the host's records of every configured object, runs the exchange
// loop against an emulated cabinet per object, shows the map with the plug-in's tiles, opens
// the plug-in's control windows, and writes the host's exchange log.
//   host_simulator CONFIG [--out DIR] [--seconds N] [--window NUMBER] [--tile-flag 0|1]
//                  [--tick MS] [--texts] [--key SECONDS:NUMBER:KEY]...
//   host_simulator --check CONFIG          the configuration checked, nothing run
//   host_simulator decode [--through-plugin] HEX...   a frame described (sim_options.cpp)
// Without --seconds it runs until its window is closed. With it, it runs N seconds headless
// and leaves in DIR: map.bmp, control_window.bmp (with --window: the control window of that
// object, opened after 1.5 s), exchange_log.txt and summary.txt; a summary goes to stdout.
// --key presses KEY (F, T, C, L, R, G, H, A, D or S) in the map window SECONDS into the run, with
// the object NUMBER selected.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "host/config_report.h"
#include "host/console_output.h"
#include "host/system_reason.h"
#include "host/text_codes.h"
#include "tools/host_simulator/decode_command.h"
#include "tools/host_simulator/map_window.h"
#include "tools/host_simulator/sim_texts.h"
#include "tools/host_simulator/simulator.h"

namespace {

using namespace toran::host;
using namespace toran::cabinet;
using namespace toran::exchange;
using namespace toran::host_simulator;

int Usage(const std::string& error) {
  std::fprintf(stderr, "host_simulator: %s\n%s\n", error.c_str(), Say(SimText::kSeeHelp).c_str());
  return 2;
}

int ConfigurationErrors(const LoadedSite& site) {
  for (const std::string& e : ErrorLines(site.mistakes.errors()))
    std::fprintf(stderr, "%s\n", e.c_str());
  for (const std::string& w : WarningLines(site.mistakes.warnings()))
    std::fprintf(stderr, "%s\n", w.c_str());
  std::fprintf(stderr, "host_simulator: %s\n", Say(SimText::kConfigurationHasErrors).c_str());
  return 2;
}

// Every object's settings, the sections passed over and the warnings, as comments.
int Check(const LoadedSite& site) {
  for (const PreparedObject& p : site.objects)
    std::printf("%s\n", SettingsText(p.config, p.schedule_shown).c_str());
  std::printf("%s", PassedOverText(site.passed_over).c_str());
  for (const std::string& w : WarningLines(site.mistakes.warnings()))
    std::printf("# %s\n", w.c_str());
  std::printf("%s\n", Say(SimText::kCheckDone, {std::to_string(site.objects.size())}).c_str());
  return 0;
}

// The --out folder, made when it is missing; exit code 2 when it names a file, 1 when it cannot
// be made, 0 when it is there.
int MakeOutFolder(const std::string& out_dir) {
  const std::filesystem::path folder(Utf8ToWide(out_dir));
  std::error_code ec;
  if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
    std::fprintf(stderr, "host_simulator: %s\n", Say(SimText::kOutIsAFile, {out_dir}).c_str());
    return 2;
  }
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "host_simulator: %s\n",
                 Say(SimText::kOutCannotMake, {out_dir, SystemReason(ec)}).c_str());
    return 1;
  }
  return 0;
}

int Run(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(WideToUtf8(argv[i]));
  const ParsedCommandLine parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) return Usage(parsed.error);
  const CommandLine& line = parsed.line;
  using Job = CommandLine::Job;
  if (line.job == Job::kHelp) {
    std::fputs((UsageText() + Say(HostText::kObjectKeysUsage, {ObjectKeyNames()})).c_str(),
               stdout);
    return 0;
  }
  if (line.job == Job::kDecode) return RunDecode(line);

  LoadedSite site = PrepareConfiguration(line.config_path);
  if (!site.ok()) return ConfigurationErrors(site);
  if (line.job == Job::kCheck) return Check(site);
  std::vector<PreparedObject>& objects = site.objects;
  std::vector<ObjectConfig> configs;
  for (const PreparedObject& p : objects) configs.push_back(p.config);
  if (const auto unknown = UnknownObjects(line, configs); !unknown.empty()) {
    for (const std::string& e : unknown) std::fprintf(stderr, "host_simulator: %s\n", e.c_str());
    return 2;
  }

  SimulatorOptions options;
  options.config_path = Utf8ToWide(line.config_path);
  options.out_dir = Utf8ToWide(line.out_dir);
  options.seconds = line.seconds;
  options.open_window = line.window.has_value();
  options.open_window_number = line.window.value_or(0);
  options.tile_flag = line.tile_flag;
  options.tick_ms = line.tick_ms;
  options.texts = line.texts;
  options.keys = line.keys;
  options.clicks = line.clicks;
  options.frames = line.frames;
  options.config_warnings = WarningLines(site.mistakes.warnings());
  for (const std::string& w : options.config_warnings) std::fprintf(stderr, "%s\n", w.c_str());
  if (const int made = MakeOutFolder(line.out_dir); made != 0) return made;

  Simulator simulator(options, std::move(objects));
  std::string error;
  if (!simulator.Start(&error)) {
    std::fprintf(stderr, "host_simulator: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& name : simulator.plugin().missing())
    std::fprintf(stderr, "host_simulator: %s\n", Say(SimText::kNoExport, {name}).c_str());
  return RunMapWindow(simulator);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Utf8Console console;
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "host_simulator: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "host_simulator: %s\n", Say(SimText::kUnexpectedFailure).c_str());
  }
  return 1;
}
