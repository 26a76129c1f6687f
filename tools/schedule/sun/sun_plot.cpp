/*
 * Turns sun rules into what the picture of a schedule draws: a dusk and a dawn for every night,
 * the spans of the economy windows and exceptions, and a subtitle. The sun is computed for the
 * year the caller passes, not for rules.year, so both functions need the same year to agree.
 */
#include "tools/schedule/sun/sun_plot.h"

#include <charconv>
#include <cstdlib>

#include "tools/schedule/schedule_texts.h"
#include "tools/schedule/sun/sun_schedule.h"

namespace toran::schedule::sun {
namespace {

std::string Degrees(double v) {
  // to_chars gives the shortest text that reads back as the same double, whatever the locale.
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return ec == std::errc{} ? std::string(text, end) : std::string("?");
}

std::string UtcOffsetText(int minutes) {
  // The sign goes first and the rest uses the absolute value, so -30 gives "-0:30", 330 gives
  // "+5:30".
  std::string text = minutes < 0 ? "-" : "+";
  text += std::to_string(std::abs(minutes) / 60);
  if (const int rest = std::abs(minutes) % 60; rest != 0)
    text += (rest < 10 ? ":0" : ":") + std::to_string(rest);
  return text;
}

}  // namespace

PlotSun SunOfPlot(const SunRules& rules, int year) {
  // The days of the device year with the evening before and the morning after: night d has
  // the evening of days[d + 1] and the morning of days[d + 2].
  const std::vector<DaySun> days = SunOfDeviceYear(rules, year);
  PlotSun sun;
  for (std::size_t night = 0; night + 2 < days.size(); ++night) {
    const DaySun& evening = days[night + 1];
    const DaySun& morning = days[night + 2];
    // A night without a crossing gets an empty entry, so that an index names the same night in
    // both lists.
    sun.dusk.push_back(evening.dusk_crossing == SunCrossing::Crosses
                           ? std::optional<double>(evening.dusk + 60.0 * rules.dusk.offset_minutes)
                           : std::nullopt);
    sun.dawn.push_back(morning.dawn_crossing == SunCrossing::Crosses
                           ? std::optional<double>(morning.dawn + 60.0 * rules.dawn.offset_minutes)
                           : std::nullopt);
  }
  for (const EconomyWindow& w : rules.economy) sun.economy.push_back({w.from, w.to});
  for (const NightException& e : rules.exceptions)
    sun.exceptions.push_back({e.first_day, e.last_day});
  return sun;
}

std::string SunPlotSubtitle(const SunRules& rules, int year) {
  return Say(ScheduleText::kPlotSunSubtitle,
             {Degrees(rules.latitude), Degrees(rules.longitude),
              UtcOffsetText(rules.utc_offset_minutes), std::to_string(year)});
}

}  // namespace toran::schedule::sun
