#include "host/line_timing.h"

#include <algorithm>

namespace toran::host {

std::string_view ExchangeEndText(ExchangeEnd end) {
  switch (end) {
    case ExchangeEnd::kComplete:
      return "complete";
    case ExchangeEnd::kTimeout:
      return "the reply timeout ran out";
    case ExchangeEnd::kGap:
      return "the gap limit ran out within the reply";
    case ExchangeEnd::kLineLost:
      return "the line was lost";
    case ExchangeEnd::kNotOpen:
      return "the line is not open: nothing was sent";
  }
  return "";
}

std::size_t ReplyReading::Take(std::span<const std::uint8_t> bytes, LineClock::time_point now) {
  std::size_t kept = 0;
  while (kept < bytes.size() && !Whole()) bytes_.push_back(bytes[kept++]);
  // Bytes past the reply's end do not count as part of it, so a call that keeps none leaves the
  // gap's start alone.
  if (kept > 0) last_byte_ = now;
  return kept;
}

LineClock::time_point ReplyReading::NextLook() const {
  const auto never = LineClock::time_point::max();
  const auto gap_end =
      bytes_.empty() ? never : last_byte_ + std::chrono::milliseconds(timing_.gap_limit_ms);
  // Before Sent there is no deadline and before the first byte no gap; with neither, the result is
  // time_point::max(), meaning no timer is needed.
  return std::min(gap_end, deadline_.value_or(never));
}

std::optional<ExchangeEnd> ReplyReading::Over(LineClock::time_point now) const {
  // Tested before the clock, so a whole reply is complete even when looked at after its deadline.
  if (Whole()) return ExchangeEnd::kComplete;
  const auto never = LineClock::time_point::max();
  const auto deadline = deadline_.value_or(never);
  if (!bytes_.empty()) {
    const auto gap_end = last_byte_ + std::chrono::milliseconds(timing_.gap_limit_ms);
    // When both limits have passed, the earlier one is named. With a timeout of 1000 ms and a gap
    // of 200, a last byte at 500 ends the gap at 700: kGap. A last byte at 900 would end it at
    // 1100, so the deadline comes first: kTimeout.
    if (now >= gap_end && gap_end < deadline) return ExchangeEnd::kGap;
  }
  if (now >= deadline) return ExchangeEnd::kTimeout;
  return std::nullopt;
}

}  // namespace toran::host
