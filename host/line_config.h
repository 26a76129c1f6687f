#pragma once
// Which line an object's cabinet hangs on, as the configuration gives it, and how the host
// frames a reply on it. Platform-neutral: it parses text.
//   link = emulator                  the built-in emulated cabinet (the default)
//   link = serial COM3 9600 8N1      a serial port: device, baud rate, data bits, parity
//                                    (N, E, O) and stop bits; the format may be left out (8N1)
//   link = tcp 192.168.0.7:4001      a client connection to a TCP gateway, reconnected when lost
//   reply_timeout = 1000             ms from the end of the request to the end of the reply
//   gap_limit = 200                  ms of silence between two bytes that ends a reply
// Objects whose links name the same port or the same host and port share that line (a
// multi-drop bus); their exchanges on it take turns.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toran::host {

enum class LineKind { kEmulator, kSerial, kTcp };
enum class Parity { kNone, kEven, kOdd };

struct LineConfig {
  LineKind kind = LineKind::kEmulator;
  std::string device;  // serial: the port, "COM3" or "/dev/ttyUSB0"
  unsigned baud = 9600;
  unsigned data_bits = 8;
  Parity parity = Parity::kNone;
  unsigned stop_bits = 1;
  std::string host;  // tcp
  unsigned port = 0;

  // "serial COM3" or "tcp 127.0.0.1:4001": objects with the same name share the line. It is the
  // same for every spelling of one port, as Windows opens it: COM3, com3 and \\.\COM3 are all
  // "serial COM3", and a host name has no case; a POSIX device path ("/dev/ttyUSB0") is kept as
  // it is, since its case matters.
  std::string Name() const;
  // The whole setting as written, "serial com3 9600 8N1", for the log and --check.
  std::string Text() const;
  // Whether the baud rate and the format agree, whatever the port is called.
  bool SameSettings(const LineConfig& other) const;
  bool operator==(const LineConfig&) const = default;
};

// How the host frames each reply on a real line.
struct ReplyTiming {
  int reply_timeout_ms = 1000;
  int gap_limit_ms = 200;
  bool operator==(const ReplyTiming&) const = default;
};

struct ParsedLink {
  std::optional<LineConfig> line;
  std::string error;  // what is wrong, when line is empty
};
ParsedLink ParseLink(std::string_view value);

// "8N1" and the like.
std::string FormatText(const LineConfig& line);

// How long one character takes on a serial line: its start bit, its data bits, its parity bit
// and its stop bits at the baud rate; zero for a line without one (TCP, the emulator).
std::chrono::nanoseconds CharacterTime(const LineConfig& line);

// A reply is whole when it holds the bytes its first byte announces after itself.
inline bool ReplyComplete(std::size_t received, unsigned first_byte) {
  return received >= 1 && received >= first_byte + 1u;
}

}  // namespace toran::host
