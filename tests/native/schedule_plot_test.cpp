// The year as a picture: the shaded areas of each output's panel, read back from the SVG text,
// cover exactly the moments at which the schedule has that output on. A night drawn in the
// wrong column, the hours running down, the night of 31 December cut at midnight, an economy
// gap or an exception lost, or one output's time drawn in another's panel would each show a
// district's lights wrongly.
#include "tools/schedule/schedule_plot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "exchange/device_year_moment.h"
#include "host/language.h"
#include "tools/schedule/sun/sun_plot.h"
#include "tools/schedule/sun/sun_rules.h"
#include "tools/schedule/sun/sun_schedule.h"

namespace {

using namespace toran::exchange;

constexpr OutputStates kAll{true, true, true}, kEconomy{true, false, true}, kOff{};

struct Box {
  double left, right, top, bottom;
};

// The rectangles of the n-th <path> of the picture ("M x y h w V y2 h -w z" each), the lit
// time of output n + 1.
std::vector<Box> LitBoxes(const std::string& svg, int n) {
  std::size_t at = 0;
  for (int i = 0; i <= n; ++i) at = svg.find("<path ", at + 1);
  EXPECT_NE(at, std::string::npos);
  const std::size_t d = svg.find(" d=\"", at) + 4;
  const std::string path = svg.substr(d, svg.find('"', d) - d);
  std::vector<Box> boxes;
  const char* p = path.c_str();
  double x = 0, y = 0, w = 0, y2 = 0, w2 = 0;
  int used = 0;
  while (std::sscanf(p, "M%lf %lfh%lfV%lfh%lfz%n", &x, &y, &w, &y2, &w2, &used) == 5) {
    EXPECT_EQ(w, -w2);
    boxes.push_back({x, x + w, std::min(y, y2), std::max(y, y2)});
    p += used;
  }
  EXPECT_EQ(*p, '\0') << "unread path data: " << std::string(p).substr(0, 40);
  return boxes;
}

// Whether a point of output k's panel is shaded: the middle of night's column, at the second
// of that night counted from the noon that begins it.
bool Shaded(const std::vector<Box>& boxes, int output, int night, double second_of_night) {
  const double x = toran::schedule::kPlotLeft + (night + 0.5) * toran::schedule::kNightWidth;
  const double y = toran::schedule::PlotPanelTop(output) + toran::schedule::kPanelHeight -
                   second_of_night * toran::schedule::kPanelHeight / 86400;
  for (const Box& b : boxes)
    if (b.left <= x && x < b.right && b.top <= y && y < b.bottom) return true;
  return false;
}

// The schedule's state at a second of a night: the night of 31 December ends in the first
// hours of the same device year, which repeats.
OutputStates StatesAt(const YearSchedule& schedule, int night, std::uint32_t second_of_night) {
  std::uint32_t t = static_cast<std::uint32_t>(night) * 86400 + 43200 + second_of_night;
  if (t >= kYearSeconds) t -= kYearSeconds;
  return StatesInForce(schedule, t / 2);
}

YearSchedule FromRules(const std::string& text, toran::schedule::PlotSun* sun = nullptr) {
  const toran::schedule::sun::ParsedSunRules parsed = toran::schedule::sun::ParseSunRules(text);
  EXPECT_TRUE(parsed.errors.empty());
  const toran::schedule::sun::SunSchedule built =
      BuildSunSchedule(*parsed.rules, *parsed.rules->year);
  if (sun != nullptr) *sun = SunOfPlot(*parsed.rules, *parsed.rules->year);
  return built.schedule.value_or(YearSchedule{});
}

constexpr const char* kMoscow =
    "place 55.75 37.62\nutc_offset +3\nyear 2027\ndusk sunset +10\ndawn sunrise -15\n"
    "economy 01:00 05:00 1 0 1\nexcept 31.12 night 1 1 1\nexcept 01.05-03.05 off\n";

// Every night of whole years, every 20 minutes, each output: shaded exactly when on. Moments
// within a minute of a change are passed over (the picture rounds to a tenth of its unit, 36 s).
TEST(SchedulePlot, ShadesEachOutputExactlyWhenItIsOn) {
  const auto u = [](unsigned day, int h, int m) {
    return (day * 86400 + static_cast<std::uint32_t>(h * 3600 + m * 60)) / 2;
  };
  struct Row {
    const char* name;
    YearSchedule schedule;
  } rows[] = {
      {"Moscow from the sun", FromRules(kMoscow)},
      {"Murmansk's polar night and day",
       FromRules("place 68.97 33.08\nutc_offset +3\nyear 2027\neconomy 23:00 02:00 0 1 0\n")},
      {"hand-written, lit across the turn of the year",
       {kAll,
        {{u(0, 8, 30), kOff},
         {u(0, 16, 0), {false, true, false}},
         {u(59, 23, 0), {true, false, false}},
         {u(60, 7, 0), kOff},
         {u(365, 16, 5), kEconomy}}}},
      {"empty", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string svg = toran::schedule::SchedulePlotSvg(row.schedule, {"t", ""});
    std::vector<std::uint64_t> changes;
    for (const ScheduleEntry& e : row.schedule.entries) changes.push_back(2ull * e.start);
    changes.push_back(0);
    for (int output = 1; output <= 3; ++output) {
      const std::vector<Box> boxes = LitBoxes(svg, output - 1);
      int wrong = 0;
      for (int night = 0; night < 366; ++night)
        for (std::uint32_t s = 600; s < 86400; s += 1200) {
          std::uint64_t t = night * 86400ull + 43200 + s;
          if (t >= kYearSeconds) t -= kYearSeconds;
          bool near_change = false;
          for (const std::uint64_t c : changes)
            near_change = near_change || (c + 60 > t && t + 60 > c);
          if (near_change) continue;
          const bool on = StatesAt(row.schedule, night, s)[output - 1];
          if (Shaded(boxes, output, night, s) != on && ++wrong <= 3)
            ADD_FAILURE() << "output " << output << ", night " << night << " at "
                          << MomentText(static_cast<std::uint32_t>(t)) << ": shaded " << !on
                          << ", on " << on;
        }
      EXPECT_EQ(wrong, 0) << "output " << output;
    }
  }
}

// The points a reader looks at first, in Moscow's year from the sun.
TEST(SchedulePlot, ShowsTheNightsAReaderLooksFor) {
  const std::string svg = toran::schedule::SchedulePlotSvg(FromRules(kMoscow), {"Moscow", ""});
  const auto hour = [](double h) { return h * 3600; };  // after the noon that begins the night
  struct Row {
    const char* name;
    int night;
    double second_of_night;
    OutputStates shaded;
  } rows[] = {
      {"a January night, 22:00", 14, hour(10), kAll},
      {"January, 12:30", 14, hour(0.5), kOff},
      {"January, 11:30 of the next day", 14, hour(23.5), kOff},
      {"the economy window, 03:00", 14, hour(15), kEconomy},
      {"a night without lights, 01.05 23:30", 121, hour(11.5), kOff},
      {"the night of 31.12 without economy, 03:00", 365, hour(15), kAll},
      {"the night of 30.12 with it", 364, hour(15), kEconomy},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (int output = 1; output <= 3; ++output)
      EXPECT_EQ(Shaded(LitBoxes(svg, output - 1), output, row.night, row.second_of_night),
                row.shaded[output - 1])
          << "output " << output;
  }
}

// The dusk and dawn curves pass through each night's moments and break where a night has none;
// the economy windows are lines at their clock times; each exception is marked under its nights.
TEST(SchedulePlot, DrawsTheSunsCurvesWindowsAndExceptions) {
  toran::schedule::PlotSun sun;
  for (int night = 0; night < 366; ++night) {
    const bool polar = night >= 100 && night < 110;
    sun.dusk.push_back(polar ? std::nullopt : std::optional<double>(night * 86400.0 + 18 * 3600));
    sun.dawn.push_back(polar ? std::nullopt
                             : std::optional<double>((night + 1) * 86400.0 + 6 * 3600));
  }
  sun.economy = {{3600, 5 * 3600}};
  sun.exceptions = {{120, 122}};
  const std::string svg = SchedulePlotSvg(YearSchedule{}, {"t", ""}, &sun);
  const auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<polyline "), 3u * 2 * 2) << "two curves of two pieces in each panel";
  // Night 0 in output 1's panel (top 72, 10 units an hour): dusk at 18:00 is 60 units above
  // the bottom, dawn at 06:00 60 below the top.
  EXPECT_NE(svg.find("points=\"65.5,252 68.5,252"), std::string::npos);
  EXPECT_NE(svg.find("points=\"65.5,132 68.5,132"), std::string::npos);
  // The economy window's lines at 01:00 and 05:00 (13 and 17 hours after noon).
  EXPECT_NE(svg.find("y1=\"182\" y2=\"182\" stroke=\"#424242\""), std::string::npos);
  EXPECT_NE(svg.find("y1=\"142\" y2=\"142\" stroke=\"#424242\""), std::string::npos);
  EXPECT_EQ(count("<rect x=\"424\" y=\"314\" width=\"9\" height=\"5\""), 1u);
}

// One language a picture, the user's: a Russian user's picture of a year from the sun has no
// English word of ours, and an English user's no Russian one.
TEST(SchedulePlot, SpeaksTheUsersLanguage) {
  using toran::host::Language;
  const auto parsed = toran::schedule::sun::ParseSunRules(
      "place 55.75 37.62\nutc_offset +3\nyear 2027\neconomy 01:00 05:00 1 0 1\n"
      "except 31.12 night 1 1 1\n");
  ASSERT_TRUE(parsed.rules);
  const auto built = BuildSunSchedule(*parsed.rules, 2027);
  ASSERT_TRUE(built.schedule);
  const toran::schedule::PlotSun sun = toran::schedule::sun::SunOfPlot(*parsed.rules, 2027);
  const auto picture = [&](Language language) {
    toran::host::UseLanguage(language);
    const std::string svg = SchedulePlotSvg(
        *built.schedule, {"park.bin", toran::schedule::sun::SunPlotSubtitle(*parsed.rules, 2027)},
        &sun);
    toran::host::UseLanguage(Language::kEnglish);
    return svg;
  };
  const std::string russian = picture(Language::kRussian), english = picture(Language::kEnglish);
  for (const char* word : {">выход 1<", ">сумерки<", ">рассвет<", ">экономия 01:00-05:00<",
                           ">ночи-исключения<", "солнце 2027 года", "Столбец на ночь"}) {
    SCOPED_TRACE(word);
    EXPECT_NE(russian.find(word), std::string::npos);
  }
  for (const char* word : {"output", "dusk", "dawn", "economy", "exception", "the sun of", "column"})
    EXPECT_EQ(russian.find(word), std::string::npos) << word;
  for (const char* word : {">output 1<", ">dusk<", ">dawn<", ">exception nights<", "the sun of 2027"})
    EXPECT_NE(english.find(word), std::string::npos) << word;
  EXPECT_EQ(english.find("\xD0"), std::string::npos) << "no Cyrillic letter in English";
}

TEST(SchedulePlot, EscapesTheTitle) {
  const std::string svg =
      toran::schedule::SchedulePlotSvg(YearSchedule{}, {"Парк <1> & \"2\"", "a<b"});
  EXPECT_NE(svg.find("<title>Парк &lt;1&gt; &amp; &quot;2&quot;</title>"), std::string::npos);
  EXPECT_NE(svg.find(">a&lt;b</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<1>"), std::string::npos);
}

}  // namespace
