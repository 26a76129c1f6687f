#pragma once
// A cabinet's year schedule from the sun: the lights on at dusk and off at dawn at its place,
// with the night's outputs, the economy windows and the exceptions of its rules.
//
// Times are seconds of the device year in the cabinet's local standard time. The device year
// has a 29 February in every year: in a year without one its 29 February has the sun of
// 1 March and never applies, as the cabinet's clock jumps from 28 February to 1 March.
#include <chrono>
#include <vector>

#include "tools/schedule/sun/solar_position.h"
#include "tools/schedule/sun/sun_rules.h"
#include "exchange/year_schedule.h"

namespace toran::schedule::sun {

// The sun of one day: its transit and its crossings of the dusk and dawn altitudes, before the
// rules' offsets; a crossing that does not happen stands at the transit.
struct DaySun {
  std::chrono::sys_days date;  // the calendar date whose sun this is
  double transit = 0;
  SunCrossing dawn_crossing = SunCrossing::Crosses;
  double dawn = 0;
  SunCrossing dusk_crossing = SunCrossing::Crosses;
  double dusk = 0;
};

// The days around a device year: 31 December of the year before (at -1 day), the 366 days of
// the device year, and 1 January of the year after, 368 in all.
std::vector<DaySun> SunOfDeviceYear(const SunRules& rules, int year);

// The moment of the device year (seconds, local standard time) of a Julian day of UT on the
// device day `day` (-1 to 366) whose calendar date is `date`; and back.
double DeviceSecondOf(double julian_day, int day, std::chrono::sys_days date,
                      int utc_offset_minutes);
double JulianDayOf(double device_second, int day, std::chrono::sys_days date,
                   int utc_offset_minutes);

struct SunSchedule {
  std::optional<exchange::YearSchedule> schedule;  // only when there are no errors
  std::vector<LineError> errors;         // rules that the year's sun cannot satisfy
};

SunSchedule BuildSunSchedule(const SunRules& rules, int year);

// The year a schedule written at `local_standard_now` is for when the rules name none: the
// calendar year after the current one.
int ComingYear(std::chrono::sys_seconds local_standard_now);

}  // namespace toran::schedule::sun
