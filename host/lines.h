#pragma once
// The host's real lines: serial ports and TCP connections, each carrying the exchanges of the
// objects configured on it, one request at a time. One I/O thread serves every line; the host's
// thread hands requests in and takes reports out, and never waits on a line. A line that cannot
// be opened, or is lost, is reported with the system's reason and opened again every few
// seconds; the other lines go on.
//
// A reply is read until its first byte says it is whole (that byte plus 1 bytes), until the
// reply timeout after the request was sent, or until the line stays silent for the gap limit
// between two bytes; what was received then is reported exactly, whatever it holds. Bytes that
// arrive while no exchange is under way are reported and dropped, so each exchange starts clean.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/line_config.h"

namespace toran::tools {

enum class ExchangeEnd {
  kComplete,  // the bytes the first byte announced arrived
  kTimeout,   // the reply timeout ran out (nothing, or the reply not yet whole)
  kGap,       // the line fell silent in the middle of a reply
  kLineLost,  // the line broke during the exchange
  kNotOpen,   // the line was not open: nothing was sent
};
std::string_view ExchangeEndText(ExchangeEnd end);

// What a line has to tell the host, in the order it happened.
struct LineReport {
  std::string time;   // from the host's clock text, taken when it happened
  std::string line;   // the line's name
  int object = -1;    // -1: an event of the line; else the exchange of this object has finished
  std::string event;  // for an event: what happened, in words
  std::vector<std::uint8_t> reply;  // for an exchange: exactly the bytes received
  ExchangeEnd end = ExchangeEnd::kComplete;
};

class Lines {
 public:
  // clock_text gives the time of day for the reports; it is called on the I/O thread.
  explicit Lines(std::function<std::string()> clock_text,
                 std::chrono::milliseconds retry = std::chrono::seconds(3));
  ~Lines();
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;

  // Before Start: the line of that name, added once; objects on the same line get one index.
  std::size_t Add(const LineConfig& config);
  // Opens every line and starts the I/O thread.
  void Start();

  // Whether an exchange is under way on the line or its report not yet taken.
  bool Busy(std::size_t line) const;
  // Sends the request of the object on the line; false when the line is busy.
  bool Send(std::size_t line, int object, std::span<const std::uint8_t> request,
            ReplyTiming timing);
  // The reports since the last call; taking an exchange's report frees its line.
  std::vector<LineReport> Take();
  // Waits until a report is there or the time has passed; true when there is one.
  bool Wait(std::chrono::milliseconds timeout);

  struct Engine;  // the I/O side

 private:
  void Report(LineReport report);

  std::function<std::string()> clock_text_;
  std::chrono::milliseconds retry_;
  mutable std::mutex mutex_;
  std::condition_variable reported_;
  std::vector<LineReport> reports_;
  std::vector<LineConfig> configs_;
  std::vector<bool> busy_;
  std::unique_ptr<Engine> engine_;  // last: its thread stops before the rest goes
};

}  // namespace toran::tools
