/*
 * Finds what a year schedule commands at a given time.
 */
#include "exchange/year_schedule.h"

namespace toran::exchange {

std::optional<std::size_t> EntryInForce(const YearSchedule& schedule, std::uint32_t t) {
  std::optional<std::size_t> best;
  // The last match wins: starts 0, 10, 20 at t = 15 give index 1.
  for (std::size_t i = 0; i < schedule.entries.size(); ++i)
    if (schedule.entries[i].start <= t) best = i;
  return best;
}

OutputStates StatesInForce(const YearSchedule& schedule, std::uint32_t t) {
  const auto i = EntryInForce(schedule, t);
  return i ? schedule.entries[*i].outputs : schedule.before;
}

}  // namespace toran::exchange
