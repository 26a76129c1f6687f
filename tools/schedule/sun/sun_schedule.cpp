#include "tools/schedule/sun/sun_schedule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "exchange/device_year_moment.h"

namespace toran::schedule::sun {
namespace {

using namespace std::chrono;

constexpr double kDay = 86400;
constexpr int kDeviceDays = 366;

// The calendar date whose sun device day `day` (-1 to 366) has.
sys_days DateOfDeviceDay(int y, int day) {
  const sys_days first = sys_days{year{y} / January / 1};
  if (day < 0) return first - days{1};
  if (day >= kDeviceDays) return sys_days{year{y + 1} / January / 1};
  // Without a 29 February the calendar runs one day behind the device from 1 March on, and
  // the device's 29 February takes the sun of 1 March.
  const bool leap = year{y}.is_leap();
  return first + days{leap || day < 60 ? day : day - 1};
}

// The night that begins on the evening of device day `day`: from its dusk to the next dawn,
// within the two transits around it; nothing when it has no darkness.
struct Night {
  double start = 0, end = 0;
  bool regular = false;  // both dusk and dawn are crossings of the sun
  bool closed = false;   // regular, and the offsets leave no darkness
};

std::optional<Night> NightAfter(const DaySun& evening, const DaySun& morning, const SunRules& r) {
  if (evening.dusk_crossing == SunCrossing::StaysAbove ||
      morning.dawn_crossing == SunCrossing::StaysAbove)
    return std::nullopt;  // the sun does not go down, or only for moments near midnight
  Night night;
  const bool dusk = evening.dusk_crossing == SunCrossing::Crosses;
  const bool dawn = morning.dawn_crossing == SunCrossing::Crosses;
  // In a polar night the darkness runs on through the transits.
  night.start = dusk ? evening.dusk + 60.0 * r.dusk.offset_minutes : evening.transit;
  night.end = dawn ? morning.dawn + 60.0 * r.dawn.offset_minutes : morning.transit;
  night.start = std::max(night.start, evening.transit);
  night.end = std::min(night.end, morning.transit);
  night.regular = dusk && dawn;
  night.closed = night.start >= night.end;
  return night;
}

// The exception for the night that begins on device day `day`, the last that names it.
const NightException* ExceptionFor(const SunRules& r, int day) {
  const auto d = static_cast<std::uint32_t>(day < 0 ? day + kDeviceDays : day);
  const NightException* found = nullptr;
  for (const NightException& e : r.exceptions)
    if (e.first_day <= d && d <= e.last_day) found = &e;
  return found;
}

using Changes = std::vector<std::pair<double, exchange::OutputStates>>;

// The outputs through a lit stretch: the night's, or an economy window's where one covers it.
void Light(const SunRules& r, int day, double start, double end, Changes& changes) {
  std::vector<double> cuts{start, end};
  for (const EconomyWindow& w : r.economy)
    for (int d = day - 1; d <= day + 2; ++d) {
      const double from = d * kDay + w.from;
      const double to = d * kDay + w.to + (w.to < w.from ? kDay : 0);
      for (const double t : {from, to})
        if (start < t && t < end) cuts.push_back(t);
    }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double middle = (cuts[i] + cuts[i + 1]) / 2;
    const double time_of_day = middle - std::floor(middle / kDay) * kDay;
    exchange::OutputStates outputs = r.night;
    for (const EconomyWindow& w : r.economy) {
      const bool inside = w.from < w.to ? w.from <= time_of_day && time_of_day < w.to
                                        : w.from <= time_of_day || time_of_day < w.to;
      if (inside) outputs = w.outputs;
    }
    changes.push_back({cuts[i], outputs});
  }
}

// The changes rounded to the file's 2-second units: what stands at 0 becomes the state before
// the first entry, two changes in one unit give one entry (the later), and an entry that
// changes nothing is left out.
exchange::YearSchedule Rounded(const Changes& changes) {
  exchange::YearSchedule schedule;
  std::vector<exchange::ScheduleEntry> entries;
  for (const auto& [second, outputs] : changes) {
    const auto unit = static_cast<std::int64_t>(std::floor(second / 2 + 0.5));
    if (unit <= 0)
      schedule.before = outputs;
    else if (unit < exchange::kYearUnits && !entries.empty() && entries.back().start == unit)
      entries.back().outputs = outputs;
    else if (unit < exchange::kYearUnits)
      entries.push_back({static_cast<std::uint32_t>(unit), outputs});
  }
  exchange::OutputStates previous = schedule.before;
  for (const exchange::ScheduleEntry& e : entries)
    if (e.outputs != std::exchange(previous, e.outputs)) schedule.entries.push_back(e);
  return schedule;
}

}  // namespace

double DeviceSecondOf(double julian_day, int day, sys_days date, int utc_offset_minutes) {
  return (julian_day - JulianDayAtMidnight(date)) * kDay + 60.0 * utc_offset_minutes + day * kDay;
}

double JulianDayOf(double device_second, int day, sys_days date, int utc_offset_minutes) {
  return JulianDayAtMidnight(date) +
         (device_second - day * kDay - 60.0 * utc_offset_minutes) / kDay;
}

std::vector<DaySun> SunOfDeviceYear(const SunRules& r, int y) {
  std::vector<DaySun> days;
  for (int day = -1; day <= kDeviceDays; ++day) {
    const sys_days date = DateOfDeviceDay(y, day);
    const SunDay sun = SunDayAt(JulianDayAtMidnight(date), r.latitude, r.longitude, r.dawn.altitude,
                                r.dusk.altitude);
    const auto second = [&](double jd) {
      return DeviceSecondOf(jd, day, date, r.utc_offset_minutes);
    };
    days.push_back({date, second(sun.transit), sun.rise.crossing, second(sun.rise.julian_day),
                    sun.set.crossing, second(sun.set.julian_day)});
  }
  return days;
}

SunSchedule BuildSunSchedule(const SunRules& r, int y) {
  const std::vector<DaySun> sun = SunOfDeviceYear(r, y);
  Changes changes;
  int regular = 0, closed = 0;
  for (int day = -1; day < kDeviceDays; ++day) {
    const auto at = static_cast<std::size_t>(day + 1);  // sun[0] is day -1's
    const auto night = NightAfter(sun[at], sun[at + 1], r);
    if (!night) continue;
    if (night->regular && day >= 0) ++regular, closed += night->closed ? 1 : 0;
    if (night->closed) continue;
    const NightException* exception = ExceptionFor(r, day);
    if (exception == nullptr)
      Light(r, day, night->start, night->end, changes);
    else if (exception->lit)
      changes.push_back({night->start, exception->outputs});
    if (exception == nullptr || exception->lit)
      changes.push_back({night->end, exchange::OutputStates{}});
  }
  SunSchedule result;
  if (regular > 0 && closed == regular) {
    const int line = r.dusk.line != 0 ? r.dusk.line : r.dawn.line;
    result.errors.push_back({line, "the offsets move dusk past dawn on every night of the year"});
    return result;
  }
  result.schedule = Rounded(changes);
  return result;
}

int ComingYear(sys_seconds local_standard_now) {
  return static_cast<int>(year_month_day{floor<days>(local_standard_now)}.year()) + 1;
}

}  // namespace toran::schedule::sun
