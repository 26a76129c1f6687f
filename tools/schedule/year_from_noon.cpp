#include "tools/schedule/year_from_noon.h"

#include "exchange/device_year_moment.h"

namespace toran::schedule {

YearFromNoon FromNoon(const exchange::YearSchedule& schedule) {
  YearFromNoon year;
  year.at_start = StatesInForce(schedule, kNoonSecond / 2);
  std::vector<YearFromNoon::Change> morning;  // 01.01 before noon, moved a year on
  for (const exchange::ScheduleEntry& e : schedule.entries) {
    const std::uint64_t second = 2ull * e.start;
    if (second < kNoonSecond)
      morning.push_back({second + exchange::kYearSeconds, e.outputs});
    else if (second > kNoonSecond)
      year.changes.push_back({second, e.outputs});
  }
  // At the turn of the year the cabinet takes "before" again, until the first entry.
  if (schedule.entries.empty() || schedule.entries.front().start != 0)
    year.changes.push_back({exchange::kYearSeconds, schedule.before});
  year.changes.insert(year.changes.end(), morning.begin(), morning.end());
  return year;
}

}  // namespace toran::schedule
