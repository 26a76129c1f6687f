#pragma once
// The host's real lines: serial ports and TCP connections, each carrying the exchanges of the
// objects configured on it, one request at a time. One I/O thread serves every line; the host's
// thread hands requests in and takes reports out, and never waits on a line. A line that cannot
// be opened, or is lost, is reported with the system's reason and opened again (ReopenDelay);
// the other lines go on.
//
// The timing rules are those of line_timing.h: a request goes out only after the line has been
// silent for the gap limit; a reply is read until its first byte says it is whole, until the
// reply timeout after the request was sent, or until the line stays silent for the gap limit
// between two bytes; what was received then is reported exactly, whatever it holds. Bytes that
// arrive while no reply is read are reported and dropped, so each exchange starts clean; a line
// that goes on talking past what any reply holds, without a pause of the gap limit, is taken
// for a broken one: closed and opened again after the retry interval, its requests meanwhile
// unanswered, so that the no-link fault comes as on a dead line.
//
// The host hears when a line becomes free (WhenFree), so that its next request goes out as
// soon as the wire allows, not at the host's next look.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/line_config.h"
#include "host/line_timing.h"

namespace toran::host {

// What a line has to tell the host, in the order it happened.
struct LineReport {
  std::string line;   // the line's name
  std::size_t index = 0;  // the line's index, as Add gave it
  int object = -1;    // -1: an event of the line; else the exchange of this object has finished
  std::string event;  // for an event: what happened, in words (English, as the exchange log has it)
  std::string said;   // the same in the user's language, for a person's log
  bool trouble = false;  // for an event: the line failed, was lost or heard stray bytes
  std::vector<std::uint8_t> reply;  // for an exchange: exactly the bytes received
  ExchangeEnd end = ExchangeEnd::kComplete;
};

class Lines {
 public:
  explicit Lines(std::chrono::milliseconds retry = std::chrono::seconds(3));
  ~Lines();
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;

  // The line of that name, added once; objects on the same line get one index. After Start a
  // new line is opened at once.
  std::size_t Add(const LineConfig& config);
  // The line closed for good, its exchange under way dropped without a report: no object uses
  // it any more, or its settings changed (Add then gives a new line of the same name, with a
  // new index). Its index is never given again; a line that is gone keeps only its idle slot.
  void Retire(std::size_t line);
  // Before Start: called on the I/O thread when reports or free lines come to wait for Take or
  // TakeFree (once until either is called), so that the host hands a finished reply over and
  // offers a free line at once, not at its next look.
  void OnReports(std::function<void()> notice);
  // Opens every line and starts the I/O thread.
  void Start();

  // Whether an exchange is under way on the line or its report not yet taken.
  bool Busy(std::size_t line) const;
  // Whether a request with this gap limit may go out now: the line is not busy, holds no stray
  // bytes, has no report the host has not taken, and has been silent for the gap limit
  // (LineSilence).
  bool Free(std::size_t line, std::chrono::milliseconds gap_limit) const;
  // Sends the request of the object on the line as soon as the line has been silent for the
  // gap limit; false when the line is busy.
  bool Send(std::size_t line, int object, std::span<const std::uint8_t> request,
            ReplyTiming timing);
  // The reports since the last call; taking an exchange's report frees its line.
  std::vector<LineReport> Take();
  // Asks to hear once when the line is free for a request with this gap limit: no exchange
  // under way, no stray bytes held, silent for the gap limit. The line's index then comes in
  // TakeFree (after the reports that came before it), and the notice is called.
  void WhenFree(std::size_t line, std::chrono::milliseconds gap_limit);
  // The lines that became free as asked since the last call, each once.
  std::vector<std::size_t> TakeFree();
  // Waits until a report or a free line is there or the time has passed; true when there is.
  bool Wait(std::chrono::milliseconds timeout);

 private:
  class Line;     // one line's I/O (lines.cpp)
  struct Engine;  // the I/O thread and its lines
  // From the I/O thread.
  // A report; release: the line whose held stray bytes it tells of, free again with it.
  void Report(LineReport report, std::optional<std::size_t> release = std::nullopt);
  // The line holds stray bytes not yet reported: not free until they are.
  void Hold(std::size_t line);
  void Heard(std::size_t line);
  void BecameFree(std::size_t line);
  LineClock::time_point SendableAt(std::size_t line, std::chrono::milliseconds gap_limit) const;

  std::chrono::milliseconds retry_;
  std::function<void()> notice_;
  mutable std::mutex mutex_;
  std::condition_variable reported_;
  bool noticed_ = false;  // the notice was called and neither Take nor TakeFree since
  std::vector<LineReport> reports_;
  std::vector<std::size_t> free_;  // lines that became free, not yet taken
  std::unordered_map<std::string, std::size_t> by_name_;  // the lines not retired
  bool started_ = false;
  std::vector<bool> busy_;
  std::vector<bool> holding_;
  std::vector<bool> freed_;           // in free_
  std::vector<std::size_t> untaken_;  // reports of the line not yet taken
  std::vector<LineSilence> silence_;
  std::unique_ptr<Engine> engine_;  // last: its thread stops before the rest goes
};

}  // namespace toran::host
