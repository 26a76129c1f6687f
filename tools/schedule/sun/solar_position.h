#pragma once
// Where the sun stands, to the precision a street-lighting schedule needs (about a minute for a
// sunset up to 66 degrees of latitude): the low-precision solar position, and the moments at
// which the sun's centre crosses a given altitude on one day.
//
// Times are Julian days of Universal Time (UT and TT are not told apart: the 70-odd seconds
// between them move the sun by less than a second of time). Angles are degrees; latitude north
// and longitude east are positive.
#include <chrono>

namespace toran::schedule::sun {

// The altitudes of the sun's centre that mean "the sun is on the horizon".
inline constexpr double kSunriseAltitude = -0.833;  // upper limb on the horizon, refraction 34'
inline constexpr double kCivilTwilightAltitude = -6.0;

// The Julian day of 0h UT of a date.
double JulianDayAtMidnight(std::chrono::sys_days date);

struct SolarPosition {
  double declination = 0;       // degrees
  double equation_of_time = 0;  // minutes: apparent minus mean solar time
};
SolarPosition SunAt(double julian_day);

enum class SunCrossing {
  Crosses,     // the sun crosses the altitude at `julian_day`
  StaysAbove,  // not that day: it stays above the altitude (polar day, white night)
  StaysBelow,  // not that day: it stays below (polar night)
};

struct SunEvent {
  SunCrossing crossing = SunCrossing::Crosses;
  double julian_day = 0;  // the crossing; the sun's transit when there is none
};

struct SunDay {
  double transit = 0;  // the sun's upper transit (local apparent noon)
  SunEvent rise;       // upward crossing of the rise altitude before the transit
  SunEvent set;        // downward crossing of the set altitude after it
};

// The sun's day around the transit of the UT date that starts at midnight_julian_day, at a place.
SunDay SunDayAt(double midnight_julian_day, double latitude, double longitude, double rise_altitude,
                double set_altitude);

}  // namespace toran::schedule::sun
