#include "host/line_config.h"

#include "host/host_texts.h"
#include "host/text_words.h"
#include "host/whole_number.h"

namespace toran::host {
namespace {

// "8N1": data bits 5 to 8, parity N, E or O, stop bits 1 or 2.
bool ParseFormat(std::string_view s, LineConfig* line) {
  // The length is tested first, so the three indexes below are always within the text.
  if (s.size() != 3 || s[0] < '5' || s[0] > '8' || (s[2] != '1' && s[2] != '2')) return false;
  switch (s[1]) {
    case 'N':
    case 'n':
      line->parity = Parity::kNone;
      break;
    case 'E':
    case 'e':
      line->parity = Parity::kEven;
      break;
    case 'O':
    case 'o':
      line->parity = Parity::kOdd;
      break;
    default:
      return false;
  }
  // Reached only when all three characters are good: a refused format leaves line as it was.
  line->data_bits = static_cast<unsigned>(s[0] - '0');
  line->stop_bits = static_cast<unsigned>(s[2] - '0');
  return true;
}

// s with its ASCII letters in one case: upper (true) or lower.
std::string AsciiCase(std::string_view s, bool upper) {
  std::string out(s);
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A Windows port name as Windows tells ports apart: without case, and without the prefix of
// the device namespace, which a port from COM10 on needs in CreateFile and the others allow.
std::string PortName(std::string_view device) {
  // A leading '/' marks a POSIX path, returned before any change of case.
  if (device.starts_with('/')) return std::string(device);
  if (device.starts_with("\\\\.\\")) device.remove_prefix(4);
  return AsciiCase(device, true);
}

}  // namespace

std::string FormatText(const LineConfig& line) {
  const char parity = line.parity == Parity::kNone ? 'N' : line.parity == Parity::kEven ? 'E' : 'O';
  return std::to_string(line.data_bits) + parity + std::to_string(line.stop_bits);
}

std::chrono::nanoseconds CharacterTime(const LineConfig& line) {
  if (line.kind != LineKind::kSerial || line.baud == 0) return {};
  const unsigned bits =
      1 + line.data_bits + (line.parity == Parity::kNone ? 0 : 1) + line.stop_bits;
  return std::chrono::nanoseconds(1000000000LL * bits / line.baud);
}

// Leaves out baud rate and format on purpose of identity: "serial com3 9600 8N1" and "serial COM3
// 19200 8E1" both give "serial COM3".
std::string LineConfig::Name() const {
  switch (kind) {
    case LineKind::kEmulator:
      return "emulator";
    case LineKind::kSerial:
      return "serial " + PortName(device);
    case LineKind::kTcp:
      return "tcp " + AsciiCase(host, false) + ":" + std::to_string(port);
  }
  return {};
}

std::string LineConfig::Text() const {
  switch (kind) {
    case LineKind::kSerial:
      return "serial " + device + " " + std::to_string(baud) + " " + FormatText(*this);
    case LineKind::kTcp:
      return "tcp " + host + ":" + std::to_string(port);
    case LineKind::kEmulator:
      break;
  }
  // The emulator has no settings to add, so its whole text is its name.
  return Name();
}

bool LineConfig::SameSettings(const LineConfig& other) const {
  return baud == other.baud && data_bits == other.data_bits && parity == other.parity &&
         stop_bits == other.stop_bits;
}

ParsedLink ParseLink(std::string_view value) {
  const auto w = Words(value);
  LineConfig line;
  if (w.size() == 1 && w[0] == "emulator") return {line, {}};
  if (!w.empty() && w[0] == "serial") {
    if (w.size() != 3 && w.size() != 4) return {std::nullopt, Say(HostText::kLinkSerialForm)};
    line.kind = LineKind::kSerial;
    line.device = w[1];
    const auto baud = ParseWholeAs<unsigned>(w[2], 50, 4000000);
    if (!baud) return {std::nullopt, Say(HostText::kLinkBadBaud, {w[2]})};
    line.baud = *baud;
    if (w.size() == 4 && !ParseFormat(w[3], &line))
      return {std::nullopt, Say(HostText::kLinkBadFormat, {w[3]})};
    return {line, {}};
  }
  if (!w.empty() && w[0] == "tcp") {
    const auto colon = w.size() == 2 ? w[1].rfind(':') : std::string_view::npos;
    if (colon == std::string_view::npos || colon == 0)
      return {std::nullopt, Say(HostText::kLinkTcpForm)};
    const auto port = ParseWholeAs<unsigned>(w[1].substr(colon + 1), 1, 65535);
    if (!port) return {std::nullopt, Say(HostText::kLinkBadPort, {w[1].substr(colon + 1)})};
    line.kind = LineKind::kTcp;
    line.host = w[1].substr(0, colon);
    line.port = *port;
    return {line, {}};
  }
  return {std::nullopt, Say(HostText::kLinkUnknownKind)};
}

}  // namespace toran::host
