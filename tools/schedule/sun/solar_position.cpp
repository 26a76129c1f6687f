// The formulas, from two sources:
//  - the sun's position: "Low-precision formulas for the Sun" of the Astronomical Almanac
//    (section C): mean longitude L = 280.460 + 0.9856474 n, mean anomaly g = 357.528 +
//    0.9856003 n (n days from J2000.0), ecliptic longitude L + 1.915 sin g + 0.020 sin 2g,
//    obliquity 23.439 - 0.0000004 n, right ascension and declination from them, the equation
//    of time L - right ascension; about 0.01 degree from 1950 to 2050;
//  - rising and setting: Jean Meeus, "Astronomical Algorithms", chapter 15: the hour angle H0
//    of the altitude h0 from cos H0 = (sin h0 - sin lat sin dec) / (cos lat cos dec), a cosine
//    beyond +-1 meaning that the sun does not reach the altitude that day; the event then
//    computed again with the sun's position at the event's own time.
#include "tools/schedule/sun/solar_position.h"

#include <cmath>
#include <numbers>

namespace toran::schedule::sun {
namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kDegree = std::numbers::pi / 180.0;

double Sin(double degrees) {
  return std::sin(degrees * kDegree);
}
double Cos(double degrees) {
  return std::cos(degrees * kDegree);
}

// The angle in [0, 360).
double Turn(double degrees) {
  const double r = std::fmod(degrees, 360.0);
  return r < 0 ? r + 360.0 : r;
}

// The mean solar transit for the date, corrected by the equation of time at time jd.
double TransitNear(double midnight, double longitude, double jd) {
  return midnight + (720.0 - 4.0 * longitude - SunAt(jd).equation_of_time) / 1440.0;
}

// The crossing of `altitude` on the rising (sign -1) or the setting (+1) side of the transit:
// first with the sun's position at the transit, then again with its position at the previous
// estimate, the event's own time, until the estimate moves by less than half a second. One
// such pass is enough far from the poles; near a polar day or night, where the sun grazes the
// altitude, it can leave the event minutes from where the passes settle (3.7 minutes at 66
// degrees), and a few more passes bring it there.
SunEvent Crossing(double midnight, double transit, double latitude, double longitude,
                  double altitude, double sign) {
  constexpr double kSettled = 0.5 / 86400;
  SunEvent event{SunCrossing::Crosses, transit};
  for (int pass = 0; pass < 8; ++pass) {
    const SolarPosition sun = SunAt(event.julian_day);
    const double cos_h0 = (Sin(altitude) - Sin(latitude) * Sin(sun.declination)) /
                          (Cos(latitude) * Cos(sun.declination));
    if (cos_h0 > 1.0) return {SunCrossing::StaysBelow, transit};
    if (cos_h0 < -1.0) return {SunCrossing::StaysAbove, transit};
    const double h0 = std::acos(cos_h0) / kDegree;
    const double at = TransitNear(midnight, longitude, event.julian_day) + sign * h0 / 360.0;
    const bool settled = pass > 0 && std::fabs(at - event.julian_day) < kSettled;
    event.julian_day = at;
    if (settled) break;
  }
  return event;
}

}  // namespace

double JulianDayAtMidnight(std::chrono::sys_days date) {
  return 2440587.5 + static_cast<double>(date.time_since_epoch().count());  // 1 January 1970 0h UT is JD 2440587.5
}

SolarPosition SunAt(double julian_day) {
  const double n = julian_day - kJ2000;
  const double mean_longitude = Turn(280.460 + 0.9856474 * n);
  const double mean_anomaly = Turn(357.528 + 0.9856003 * n);
  const double longitude =
      mean_longitude + 1.915 * Sin(mean_anomaly) + 0.020 * Sin(2 * mean_anomaly);
  const double obliquity = 23.439 - 0.0000004 * n;
  const double right_ascension =
      Turn(std::atan2(Cos(obliquity) * Sin(longitude), Cos(longitude)) / kDegree);
  double difference = mean_longitude - right_ascension;  // within +-180 of 0
  if (difference > 180) difference -= 360;
  if (difference < -180) difference += 360;
  return {std::asin(Sin(obliquity) * Sin(longitude)) / kDegree, 4.0 * difference};
}

SunDay SunDayAt(double midnight_julian_day, double latitude, double longitude, double rise_altitude,
                double set_altitude) {
  SunDay day;
  const double mean_transit = midnight_julian_day + (720.0 - 4.0 * longitude) / 1440.0;
  day.transit = TransitNear(midnight_julian_day, longitude, mean_transit);
  day.rise = Crossing(midnight_julian_day, day.transit, latitude, longitude, rise_altitude, -1);
  day.set = Crossing(midnight_julian_day, day.transit, latitude, longitude, set_altitude, +1);
  return day;
}

}  // namespace toran::schedule::sun
