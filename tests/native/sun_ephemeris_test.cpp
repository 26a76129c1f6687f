// The schedule tool's sun against an independent ephemeris: libnova's VSOP87 sun, referred to
// the equinox of the date (libnova gives it for the J2000 equinox: precessed here, as the
// library's own rise and set routine does not, which puts its events about 1.5 minutes off by
// 2027), its altitude over the place found on a 10-minute grid and its crossings by bisection.
// Every dusk and dawn the tool computes over a whole device year must match the ephemeris's
// crossing within a minute up to 60 degrees of latitude and two up to 66, north and south, at
// any UTC offset; and the ephemeris's every crossing must have the tool's beside it. Only the
// days next to a change between polar day, polar night and ordinary days are let off, where
// the sun grazes the altitude and a minute of arc moves the event by many minutes.
#include <gtest/gtest.h>
#include <libnova/libnova.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "tools/schedule/sun/solar_position.h"
#include "tools/schedule/sun/sun_schedule.h"

namespace {

using namespace toran::exchange;
using namespace toran::schedule;
using namespace toran::schedule::sun;

// libnova's sun for the equinox of the date, taken once an hour over a stretch of time and
// interpolated between: the sun moves 0.04 degrees an hour, smoothly, so a straight line
// between the hours is exact to far below a second of time. VSOP87 is costly; a year of
// hours is 9000 evaluations, shared by every place.
class Ephemeris {
 public:
  Ephemeris(double from, double to) : from_(std::floor(from)) {
    for (double jd = from_; jd <= to + 2 * kHour; jd += kHour) {
      ln_equ_posn j2000{}, of_date{};
      ln_get_solar_equ_coords(jd, &j2000);
      ln_get_equ_prec(&j2000, jd, &of_date);
      hours_.push_back(of_date);
    }
  }

  // The altitude of the sun's centre at a place, without refraction (the altitudes of sunset
  // and twilight allow for it).
  double Altitude(double jd, double latitude, double longitude) const {
    const double at = (jd - from_) / kHour;
    const auto i = static_cast<std::size_t>(at);
    const double f = at - static_cast<double>(i);
    const ln_equ_posn& a = hours_.at(i);
    const ln_equ_posn& b = hours_.at(i + 1);
    double ra_step = b.ra - a.ra;
    if (ra_step < -180) ra_step += 360;
    const double ra = a.ra + f * ra_step, dec = a.dec + f * (b.dec - a.dec);
    const double hour_angle = ln_get_mean_sidereal_time(jd) * 15 + longitude - ra;
    return ln_rad_to_deg(
        std::asin(std::sin(ln_deg_to_rad(latitude)) * std::sin(ln_deg_to_rad(dec)) +
                  std::cos(ln_deg_to_rad(latitude)) * std::cos(ln_deg_to_rad(dec)) *
                      std::cos(ln_deg_to_rad(hour_angle))));
  }

 private:
  static constexpr double kHour = 1.0 / 24;
  double from_;
  std::vector<ln_equ_posn> hours_;
};

struct Crossing {
  double jd;
  bool rising;
};

// The sun's crossings of `altitude` between two Julian days.
std::vector<Crossing> EphemerisCrossings(const Ephemeris& sun, double from, double to,
                                         double latitude, double longitude, double altitude) {
  std::vector<Crossing> found;
  const double step = 10.0 / 1440;
  double t0 = from, a0 = sun.Altitude(t0, latitude, longitude) - altitude;
  for (double t1 = from + step; t1 <= to; t0 = t1, t1 += step) {
    const double a1 = sun.Altitude(t1, latitude, longitude) - altitude;
    if ((a0 < 0) != (a1 < 0)) {
      double lo = t0, hi = t1;
      for (int i = 0; i < 14; ++i) {
        const double mid = (lo + hi) / 2;
        const double am = sun.Altitude(mid, latitude, longitude) - altitude;
        ((am < 0) == (a0 < 0) ? lo : hi) = mid;
      }
      found.push_back({(lo + hi) / 2, a0 < 0});
    }
    a0 = a1;
  }
  return found;
}

struct Event {
  double jd;
  int day;  // index in the tool's days
};

struct Place {
  const char* name;
  double latitude, longitude;
  int utc_offset_hours;
  int year;
  double tolerance_minutes;
};

// Whether day i is within two days of a day whose crossing differs in kind.
bool NearRegimeChange(const std::vector<DaySun>& days, int i, bool dawn) {
  const auto kind = [&](int k) { return dawn ? days[k].dawn_crossing : days[k].dusk_crossing; };
  for (int k = std::max(0, i - 2); k <= std::min<int>(days.size() - 1, i + 2); ++k)
    if (kind(k) != kind(i)) return true;
  return false;
}

TEST(SunEphemeris, DuskAndDawnWithinAMinuteOfAnIndependentEphemeris) {
  const Place places[] = {
      {"Sochi 43.6 N", 43.6, 39.7, 3, 2027, 1},
      {"Sochi at UTC-10", 43.6, 39.7, -10, 2028, 1},
      {"Moscow 55.75 N", 55.75, 37.62, 3, 2027, 1},
      {"Saint Petersburg 59.94 N at UTC+12", 59.94, 30.31, 12, 2026, 1},
      {"Arkhangelsk 64.54 N", 64.54, 40.54, 3, 2027, 2},
      {"66 S", -66.0, -60.0, -4, 2027, 2},
      {"Murmansk 68.97 N, polar day and night", 68.97, 33.08, 3, 2027, 2},
      {"Cape Town 33.9 S", -33.9, 18.4, 2, 2027, 1},
  };
  struct Altitudes {
    const char* name;
    double altitude;
  } altitudes[] = {{"sunset and sunrise", toran::schedule::sun::kSunriseAltitude},
                   {"civil twilight", toran::schedule::sun::kCivilTwilightAltitude}};
  // 2026 to 2028 with the days around them, in UT.
  const Ephemeris sun(toran::schedule::sun::JulianDayAtMidnight(
                          std::chrono::sys_days{std::chrono::year{2025} / 12 / 29}),
                      toran::schedule::sun::JulianDayAtMidnight(
                          std::chrono::sys_days{std::chrono::year{2029} / 1 / 3}));
  for (const Place& place : places) {
    for (const Altitudes& a : altitudes) {
      SCOPED_TRACE(std::string(place.name) + ", " + a.name);
      SunRules rules;
      rules.latitude = place.latitude, rules.longitude = place.longitude;
      rules.utc_offset_minutes = place.utc_offset_hours * 60;
      rules.dusk.altitude = rules.dawn.altitude = a.altitude;
      const std::vector<DaySun> days = SunOfDeviceYear(rules, place.year);
      const auto jd = [&](double second, int i) {
        return JulianDayOf(second, i - 1, days[i].date, rules.utc_offset_minutes);
      };
      std::vector<Event> dawns, dusks;
      int stays = 0;
      for (int i = 0; i < static_cast<int>(days.size()); ++i) {
        const DaySun& d = days[i];
        if (d.dawn_crossing == SunCrossing::Crosses) dawns.push_back({jd(d.dawn, i), i});
        if (d.dusk_crossing == SunCrossing::Crosses) dusks.push_back({jd(d.dusk, i), i});
        // A day without a crossing: the ephemeris's sun must stay on the same side.
        const double noon = jd(d.transit, i);
        if (d.dusk_crossing == SunCrossing::StaysBelow && !NearRegimeChange(days, i, false))
          EXPECT_LT(sun.Altitude(noon, place.latitude, place.longitude), a.altitude)
              << "polar night on day " << i - 1;
        if (d.dusk_crossing == SunCrossing::StaysAbove && !NearRegimeChange(days, i, false))
          EXPECT_GT(sun.Altitude(noon + 0.5, place.latitude, place.longitude), a.altitude)
              << "polar day on day " << i - 1;
        stays += d.dusk_crossing != SunCrossing::Crosses ? 1 : 0;
      }
      if (std::fabs(place.latitude) > 68 && a.altitude == toran::schedule::sun::kSunriseAltitude)
        EXPECT_GT(stays, 60) << "a polar day and a polar night at this latitude";

      const double from = jd(days[1].transit, 1) - 0.5, to = jd(days[366].transit, 366) + 0.5;
      const std::vector<Crossing> ephemeris =
          EphemerisCrossings(sun, from, to, place.latitude, place.longitude, a.altitude);
      for (const bool rising : {true, false}) {
        const std::vector<Event>& tool = rising ? dawns : dusks;
        std::vector<double> theirs;
        for (const Crossing& c : ephemeris)
          if (c.rising == rising) theirs.push_back(c.jd);
        // Each of the tool's events within the year has the ephemeris's beside it.
        double worst = 0;
        for (const Event& e : tool) {
          if (e.day < 1 || e.day > 366) continue;
          double nearest = 1e9;
          for (const double t : theirs) nearest = std::min(nearest, std::fabs(t - e.jd) * 1440);
          if (NearRegimeChange(days, e.day, rising)) continue;
          worst = std::max(worst, nearest);
          EXPECT_LE(nearest, place.tolerance_minutes)
              << (rising ? "dawn" : "dusk") << " of device day " << e.day - 1;
        }
        // And each of the ephemeris's crossings has the tool's.
        for (const double t : theirs) {
          const auto near = std::min_element(tool.begin(), tool.end(), [&](auto& x, auto& y) {
            return std::fabs(x.jd - t) < std::fabs(y.jd - t);
          });
          ASSERT_NE(near, tool.end());
          if (std::fabs(near->jd - t) * 1440 <= place.tolerance_minutes) continue;
          // No event of the tool's near it: only where the sun grazes the altitude.
          const int day = static_cast<int>(std::lround(t - jd(days[0].transit, 0)));
          EXPECT_TRUE(NearRegimeChange(days, std::clamp(day, 0, 367), rising))
              << "the ephemeris's " << (rising ? "dawn" : "dusk") << " at JD " << t
              << " has none of the tool's within " << place.tolerance_minutes << " min";
        }
        RecordProperty(std::string(place.name) + " " + a.name + (rising ? " dawn" : " dusk"),
                       std::to_string(worst));
      }
    }
  }
}

}  // namespace
