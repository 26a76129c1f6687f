#pragma once
// The timing rules of a line the host polls: when it may send, when a reply is over, and when a
// failed line is opened again. The time is passed in, so that the rules are the same on every
// system and are tested without waiting; the I/O code (lines.cpp) only reads and writes the
// line and sets its timers to the moments these rules name.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/line_config.h"

namespace toran::host {

using LineClock = std::chrono::steady_clock;

enum class ExchangeEnd {
  kComplete,  // the bytes the first byte announced arrived
  kTimeout,   // the reply timeout ran out (nothing, or the reply not yet whole)
  kGap,       // the line fell silent in the middle of a reply
  kLineLost,  // the line broke during the exchange
  kNotOpen,   // the line was not open: nothing was sent
};
std::string_view ExchangeEndText(ExchangeEnd end);

// The silence before a send: the line must have been silent for the gap limit before a request
// goes out, and every byte arriving postpones the send, as a bus master keeps its turnaround
// silence. So a request never goes out over the end of a cabinet's reply (on RS-485 a
// collision), and no rest of an old reply is taken for the start of the next one.
class LineSilence {
 public:
  void Heard(LineClock::time_point now) { last_byte_ = now; }
  // The first moment a request may go out.
  LineClock::time_point SendableAt(std::chrono::milliseconds gap_limit) const {
    return last_byte_ ? *last_byte_ + gap_limit : LineClock::time_point::min();
  }
  bool MaySend(LineClock::time_point now, std::chrono::milliseconds gap_limit) const {
    return now >= SendableAt(gap_limit);
  }

 private:
  std::optional<LineClock::time_point> last_byte_;  // none heard yet: the line is silent
};

// A reply being read. It is over when its first byte says it is whole (that byte plus 1
// bytes), when the line falls silent for the gap limit within it, or when the reply timeout
// has run out after the request went out.
class ReplyReading {
 public:
  explicit ReplyReading(ReplyTiming timing) : timing_(timing) {}

  // The request's last byte has gone out: the reply timeout counts from now.
  void Sent(LineClock::time_point now) {
    deadline_ = now + std::chrono::milliseconds(timing_.reply_timeout_ms);
  }
  // Keeps the bytes that belong to the reply, up to the end its first byte announces; returns
  // how many of them it kept (the others came after the reply).
  std::size_t Take(std::span<const std::uint8_t> bytes, LineClock::time_point now);
  // When to look again whether the reply is over.
  LineClock::time_point NextLook() const;
  // Why the reply is over at now, or nothing while it may go on.
  std::optional<ExchangeEnd> Over(LineClock::time_point now) const;
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  bool Whole() const { return !bytes_.empty() && ReplyComplete(bytes_.size(), bytes_[0]); }

  ReplyTiming timing_;
  std::optional<LineClock::time_point> deadline_;  // none until the request has gone out
  LineClock::time_point last_byte_{};
  std::vector<std::uint8_t> bytes_;
};

// How long a failed line waits before it is opened again. A line lost after a whole exchange on
// it is opened again at once: a GSM modem or gateway that hangs up after each reply is back
// before the next poll. A failed opening, and a line lost before a reply came whole on it, wait
// the retry interval, so that a peer that takes the connection and drops it, with a byte or
// without, is not called in a loop.
inline std::chrono::milliseconds ReopenDelay(bool lost_after_whole_exchange,
                                             std::chrono::milliseconds retry) {
  return lost_after_whole_exchange ? std::chrono::milliseconds(0) : retry;
}

}  // namespace toran::host
