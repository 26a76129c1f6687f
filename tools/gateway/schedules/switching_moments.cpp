/*
 * Lists the next moments at which each output really changes state. NextSwitches gathers the
 * schedule's starts over three calendar years through CalendarOf, sorts them, and compares the
 * states in force two seconds before and at each one still to come. A start that leaves an output
 * as it was gives no switch for that output.
 */
#include "tools/gateway/schedules/switching_moments.h"

#include <algorithm>

#include "exchange/device_year.h"

namespace toran::gateway::schedules {

namespace {

using namespace std::chrono;

bool Leap(int year) { return year % 4 == 0; }  // the device's only leap-year rule

// The calendar moment at which the cabinet's clock reaches a start of the device year `year`.
sys_seconds CalendarOf(int year, std::uint32_t start_units) {
  const sys_days first = sys_days{std::chrono::year{year} / 1 / 1};
  const std::int64_t second = 2 * static_cast<std::int64_t>(start_units);
  const std::int64_t day = second / 86400;
  if (Leap(year) || day < 59) return first + seconds{second};
  if (day == 59) return first + days{59};  // 29 February: at 1 March 00:00
  // Without a 29 February, later starts come a day earlier: device 1 March is day 60, and 59 days
  // after 1 January 2025 is 1 March.
  return first + seconds{second - 86400};
}

}  // namespace

std::array<std::vector<Switch>, 3> NextSwitches(const exchange::YearSchedule& schedule,
                                                sys_seconds now, std::size_t count) {
  const int this_year = static_cast<int>(year_month_day{floor<days>(now)}.year());
  std::vector<sys_seconds> candidates;
  for (int y = this_year; y <= this_year + 2; ++y) {
    candidates.push_back(CalendarOf(y, 0));
    for (const exchange::ScheduleEntry& e : schedule.entries)
      candidates.push_back(CalendarOf(y, e.start));
  }
  std::sort(candidates.begin(), candidates.end());
  // In such a year a start on 29 February and one at 1 March 00:00 fall on the same moment, which
  // would otherwise list its switch twice.
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::array<std::vector<Switch>, 3> out;
  for (const sys_seconds at : candidates) {
    if (at <= now) continue;
    const auto before = exchange::StatesInForce(schedule, exchange::ScheduleTime(at - seconds{2}));
    const auto after = exchange::StatesInForce(schedule, exchange::ScheduleTime(at));
    for (std::size_t k = 0; k < 3; ++k)
      if (before[k] != after[k] && out[k].size() < count) out[k].push_back({at, after[k]});
  }
  return out;
}

}  // namespace toran::gateway::schedules
