/*
 * Turns the argument list into EmulatorOptions in one pass, stopping at the first fault with its
 * message. Single values are checked as they are met; rules that span several arguments wait until
 * the loop has ended, so options may come in any order. Each --key becomes a control line in the
 * form that CabinetBus::Control reads.
 */
#include "tools/cabinet_emulator/emulator_options.h"

#include <string_view>

#include "cabinet/cabinet_keys.h"
#include "host/whole_number.h"
#include "tools/cabinet_emulator/emulator_texts.h"

namespace toran::cabinet_emulator {
namespace {

bool Number(std::string_view text, double low, double high, double* out) {
  const auto v = host::ParseFinite(text);
  // The range test is written as a negated "inside", so a NaN would fail it too. On failure *out
  // keeps its old value.
  if (!v || !(*v >= low && *v <= high)) return false;
  *out = *v;
  return true;
}

// The options that take a value; any other argument starting with "--" is unknown.
bool TakesValue(std::string_view a) {
  for (const char* o :
       {"--serial", "--baud", "--format", "--listen", "--seconds", "--gap-limit", "--key"})
    if (a == o) return true;
  return false;
}

}  // namespace

ParsedEmulatorLine ParseEmulatorLine(const std::vector<std::string>& args) {
  ParsedEmulatorLine out;
  EmulatorOptions& o = out.options;
  // Returns a copy of out, so options read before the fault are still filled in beside the error.
  const auto fail = [&](std::string message) {
    out.error = std::move(message);
    return out;
  };
  // Kept as text until the end, where the serial settings are joined and parsed together.
  std::string baud = "9600", format = "8N1", serial;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h" || a == "/?") {
      out.help = true;
      out.error.clear();
      return out;
    }
    if (a == "--paced") {
      o.paced = true;
      continue;
    }
    if (a.starts_with("-") && !TakesValue(a)) return fail(Say(EmulatorText::kUnknownOption, {a}));
    if (!a.starts_with("-")) {
      if (!o.config_path.empty())
        return fail(Say(EmulatorText::kSecondConfiguration, {a, o.config_path}));
      o.config_path = a;
      continue;
    }
    // Only a leading "--" marks a missing value: "-5" is taken as the value and left to the range
    // checks.
    if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return fail(Say(EmulatorText::kNeedsValue, {a}));
    const std::string& value = args[++i];
    double v = 0;
    if (a == "--serial") {
      serial = value;
    } else if (a == "--baud") {
      baud = value;
    } else if (a == "--format") {
      format = value;
    } else if (a == "--listen") {
      const auto colon = value.rfind(':');
      if (!value.starts_with("tcp:") ||
          !Number(std::string_view(value).substr(colon + 1), 1, 65535, &v))
        return fail(Say(EmulatorText::kListenForm, {value}));
      o.listen_port = static_cast<unsigned>(v);
      o.listen_host = colon > 3 ? value.substr(4, colon - 4) : "0.0.0.0";
    } else if (a == "--seconds") {
      if (!Number(value, 0.1, 864000, &v))
        return fail(Say(EmulatorText::kSecondsRange, {value}));
      o.seconds = v;
    } else if (a == "--gap-limit") {
      if (!Number(value, 1, 60000, &v)) return fail(Say(EmulatorText::kGapLimitRange, {value}));
      o.gap_limit = std::chrono::milliseconds(static_cast<long long>(v));
    } else {  // --key SECONDS:NUMBER:KEY
      const std::string_view key = value;
      const auto c1 = key.find(':'), c2 = key.rfind(':');
      double at = 0, number = 0;
      // Exactly one character must follow the last colon, and the number must be whole. "1.5:2:F"
      // has colons at 3 and 5 and size 7, and yields 1.5 seconds with the control "F 2". The colon
      // checks come first because the substr calls rely on them.
      if (c1 == std::string_view::npos || c1 == c2 || c2 + 2 != key.size() ||
          !Number(key.substr(0, c1), 0, 864000, &at) ||
          !Number(key.substr(c1 + 1, c2 - c1 - 1), -32768, 32767, &number) ||
          number != std::floor(number) ||
          std::string_view(cabinet::kCabinetKeys).find(key.back()) == std::string_view::npos)
        return fail(Say(EmulatorText::kKeyForm, {value, cabinet::kCabinetKeys}));
      o.keys.push_back(
          {at, std::string(1, key.back()) + " " + std::to_string(static_cast<int>(number))});
    }
  }
  if (o.config_path.empty()) return fail(Say(EmulatorText::kNoConfiguration));
  // True when both or neither were given. Port 0 can mean "no --listen" because the accepted range
  // starts at 1.
  if (serial.empty() == (o.listen_port == 0)) return fail(Say(EmulatorText::kSerialOrListen));
  if (!serial.empty()) {
    const host::ParsedLink link = host::ParseLink("serial " + serial + " " + baud + " " + format);
    if (!link.line) return fail(link.error);
    o.serial = *link.line;
  }
  return out;
}

std::string EmulatorUsage() {
  return Say(EmulatorText::kUsage);
}

}  // namespace toran::cabinet_emulator
