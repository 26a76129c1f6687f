// cabinet_emulator: stands in for ТОРАН-1 cabinets on a real line, so that a dispatch program
// with the plug-in (or the host simulator) can be tried before the hardware is there.
//   cabinet_emulator CONFIG --serial PORT [--baud N] [--format 8N1] [options]
//   cabinet_emulator CONFIG --listen tcp:[HOST:]PORT [options]
// options: [--key SECONDS:NUMBER:KEY]... [--seconds N] [--gap-limit MS]
// CONFIG is a host simulator configuration: each [object] is a cabinet answering its address,
// with its cabinet.* behaviour. Lines "KEY [NUMBER]" on standard input tell a cabinet F (fault),
// T (tamper), C (failed check), L (link lost/back), R (repoll), G (garbled), H (short),
// A (another cabinet's) or D (late reply); "quit" ends.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "cabinet/cabinet_keys.h"
#include "tools/cabinet_emulator/cabinet_bus.h"
#include "tools/cabinet_emulator/emulator_server.h"
#include "host/frame_decode.h"
#include "host/site_config.h"

namespace {

using namespace toran::tools;

constexpr const char* kUsage =
    "usage: cabinet_emulator CONFIG --serial PORT [--baud N] [--format 8N1] [options]\n"
    "       cabinet_emulator CONFIG --listen tcp:[HOST:]PORT [options]\n"
    "options: --key SECONDS:NUMBER:KEY (KEY one of F T C L R G H A D; repeatable)\n"
    "         --seconds N (run time; default until \"quit\" or a signal)\n"
    "         --gap-limit MS (silence that ends an unfinished request; default 200)\n"
    "controls on standard input: KEY [NUMBER], quit\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "cabinet_emulator: %s\n%s", message.c_str(), kUsage);
  return 2;
}

bool Number(std::string_view text, double low, double high, double* out) {
  char* end = nullptr;
  const std::string s(text);
  const double v = std::strtod(s.c_str(), &end);
  if (s.empty() || *end != '\0' || !(v >= low && v <= high)) return false;
  *out = v;
  return true;
}

int Run(int argc, char** argv) {
  EmulatorOptions o;
  std::string baud = "9600", format = "8N1", serial;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help") return std::fputs(kUsage, stdout), 0;
    const bool has_value = i + 1 < argc;
    if (a.starts_with("--") && !has_value) return Fail(std::string(a) + ": needs a value");
    double v = 0;
    if (a == "--serial") {
      serial = argv[++i];
    } else if (a == "--baud") {
      baud = argv[++i];
    } else if (a == "--format") {
      format = argv[++i];
    } else if (a == "--listen") {
      const std::string_view value = argv[++i];
      const auto colon = value.rfind(':');
      if (!value.starts_with("tcp:") || !Number(value.substr(colon + 1), 1, 65535, &v))
        return Fail("--listen " + std::string(value) + ": expected tcp:PORT or tcp:HOST:PORT");
      o.listen_port = static_cast<unsigned>(v);
      o.listen_host = colon > 3 ? std::string(value.substr(4, colon - 4)) : "0.0.0.0";
    } else if (a == "--seconds") {
      if (!Number(argv[++i], 0.1, 864000, &v))
        return Fail(std::string("--seconds ") + argv[i] + ": not a number of seconds");
      o.seconds = v;
    } else if (a == "--gap-limit") {
      if (!Number(argv[++i], 1, 60000, &v))
        return Fail(std::string("--gap-limit ") + argv[i] + ": not 1 to 60000 ms");
      o.gap_limit = std::chrono::milliseconds(static_cast<long long>(v));
    } else if (a == "--key") {
      const std::string_view key = argv[++i];
      const auto c1 = key.find(':'), c2 = key.rfind(':');
      double at = 0, number = 0;
      if (c1 == c2 || c2 + 2 != key.size() || !Number(key.substr(0, c1), 0, 864000, &at) ||
          !Number(key.substr(c1 + 1, c2 - c1 - 1), -32768, 32767, &number) ||
          std::string_view(kCabinetKeys).find(key.back()) == std::string_view::npos)
        return Fail("--key " + std::string(key) + ": expected SECONDS:NUMBER:KEY, KEY one of " +
                    kCabinetKeys);
      o.keys.push_back(
          {at, std::string(1, key.back()) + " " + std::to_string(static_cast<int>(number))});
    } else if (a.starts_with("--") || !o.config_path.empty()) {
      return Fail(std::string(a) + ": unknown argument");
    } else {
      o.config_path = a;
    }
  }
  if (o.config_path.empty()) return Fail("no configuration given");
  if (serial.empty() == (o.listen_port == 0)) return Fail("give either --serial or --listen");
  if (!serial.empty()) {
    const ParsedLink link = ParseLink("serial " + serial + " " + baud + " " + format);
    if (!link.line) return Fail(link.error);
    o.serial = *link.line;
  }

  std::ifstream in(o.config_path, std::ios::binary);
  if (!in) return Fail(o.config_path + ": cannot open the configuration file");
  const std::string text(std::istreambuf_iterator<char>(in), {});
  const ParsedConfig parsed = ParseConfig(text, o.config_path);
  for (const ConfigError& e : parsed.errors) std::fprintf(stderr, "%s\n", e.Text().c_str());
  if (!parsed.errors.empty()) return 2;
  std::vector<ObjectConfig> objects = parsed.objects;
  // A cabinet that replays a saved exchange log: the log lies beside the configuration.
  for (ObjectConfig& c : objects) {
    if (c.replay.empty()) continue;
    const std::filesystem::path log =
        std::filesystem::path(o.config_path).parent_path() / std::filesystem::path(c.replay);
    std::ifstream log_in(log, std::ios::binary);
    c.cabinet.script =
        RepliesInLog(std::string(std::istreambuf_iterator<char>(log_in), {}), c.number);
    c.cabinet.script_once = true;
    if (c.cabinet.script.empty())
      return std::fprintf(stderr,
                          "%s:%d: exchange log %s not found or holds no reply to object #%d\n",
                          o.config_path.c_str(), c.replay_line, log.string().c_str(), c.number),
             2;
  }
  std::string error;
  const auto bus = CabinetBus::Make(objects, &error);
  if (!bus) return std::fprintf(stderr, "%s: %s\n", o.config_path.c_str(), error.c_str()), 2;
  for (const auto& key : o.keys) {
    // A timed key for a cabinet the configuration does not have is a mistake of the command.
    const std::string number = key.control.substr(2);
    bool found = false;
    for (const ObjectConfig& c : objects) found |= std::to_string(c.number) == number;
    if (!found) return Fail("--key: no cabinet has the object number " + number);
  }
  return RunEmulator(o, *bus, stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int code = 1;
  try {
    code = Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cabinet_emulator: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "cabinet_emulator: unexpected failure\n");
  }
  // The control thread may still be waiting on standard input: end without unwinding.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}
