// host_simulator: plays the dispatch program for toran_01_razid.dll on one machine. It loads
// the DLL by name, lays out the host's records of every configured object, runs the exchange
// loop against an emulated cabinet per object, shows the map with the plug-in's tiles, opens
// the plug-in's control windows, and writes the host's exchange log.
//   host_simulator CONFIG [--out DIR] [--seconds N] [--window NUMBER] [--tile-flag 0|1]
//                  [--tick MS] [--key SECONDS:NUMBER:KEY]...
// Without --seconds it runs until its window is closed. With it, it runs N seconds headless
// and leaves in DIR: map.bmp, control_window.bmp (with --window: the control window of that
// object, opened after 1.5 s), exchange_log.txt and summary.txt; a summary goes to stdout.
// --key presses KEY (F, T, C, L, R or G) in the map window SECONDS into the run, with the object
// NUMBER selected.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/host_simulator/map_window.h"
#include "tools/host_simulator/simulator.h"
#include "tools/host_simulator/text_codes.h"

namespace {

using namespace toran::tools;

int Usage() {
  std::fputs(
      "usage: host_simulator CONFIG [--out DIR] [--seconds N] [--window NUMBER]\n"
      "                      [--tile-flag 0|1] [--tick MS]\n",
      stderr);
  return 2;
}

bool ParseNumber(const wchar_t* text, double low, double high, double* out) {
  wchar_t* end = nullptr;
  const double v = std::wcstod(text, &end);
  if (end == text || *end != L'\0' || !(v >= low && v <= high)) return false;
  *out = v;
  return true;
}

// SECONDS:NUMBER:KEY, e.g. 3.5:2:T.
bool ParseKey(const wchar_t* text, SimulatorOptions::ScriptedKey* key) {
  double at = 0, number = 0;
  wchar_t letter = 0, rest = 0;
  if (std::swscanf(text, L"%lf:%lf:%lc%lc", &at, &number, &letter, &rest) != 3) return false;
  if (!(at >= 0 && at <= 86400) || !(number >= -32768 && number <= 32767)) return false;
  if (std::wcschr(L"FTCLRG", letter) == nullptr || letter == 0) return false;
  *key = {at, static_cast<int>(number), letter};
  return true;
}

bool ParseArguments(int argc, wchar_t** argv, SimulatorOptions* o) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    const bool has_value = i + 1 < argc;
    double v = 0;
    if (a == L"--out" && has_value) {
      o->out_dir = argv[++i];
    } else if (a == L"--seconds" && has_value && ParseNumber(argv[++i], 0.1, 86400, &v)) {
      o->seconds = v;
    } else if (a == L"--window" && has_value && ParseNumber(argv[++i], -32768, 32767, &v)) {
      o->open_window = true;
      o->open_window_number = static_cast<int>(v);
    } else if (a == L"--tile-flag" && has_value && ParseNumber(argv[++i], 0, 1, &v)) {
      o->tile_flag = static_cast<int>(v);
    } else if (a == L"--tick" && has_value && ParseNumber(argv[++i], 10, 10000, &v)) {
      o->tick_ms = static_cast<int>(v);
    } else if (a == L"--key" && has_value) {
      SimulatorOptions::ScriptedKey key;
      if (!ParseKey(argv[++i], &key)) return false;
      o->keys.push_back(key);
    } else if (a.starts_with(L"--") || !o->config_path.empty()) {
      return false;
    } else {
      o->config_path = a;
    }
  }
  return !o->config_path.empty();
}

int Run(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  SimulatorOptions options;
  if (!ParseArguments(argc, argv, &options)) return Usage();

  std::vector<std::string> errors;
  std::vector<PreparedObject> objects = PrepareConfiguration(options.config_path, &errors);
  if (!errors.empty()) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::fprintf(stderr,
                 "host_simulator: the configuration has %zu error(s); nothing was started\n",
                 errors.size());
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(options.out_dir), ec);

  Simulator simulator(options, std::move(objects));
  std::string error;
  if (!simulator.Start(&error)) {
    std::fprintf(stderr, "host_simulator: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& name : simulator.exports().missing())
    std::fprintf(stderr, "host_simulator: the DLL has no export %s; what needs it is left out\n",
                 name.c_str());
  return RunMapWindow(simulator);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "host_simulator: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "host_simulator: unexpected failure\n");
  }
  return 1;
}
