// Year schedules from the sun: the file that `toran_schedule sun` writes, read back by the
// plug-in's own schedule reader at chosen moments; the rules it refuses; and the listings that
// print a schedule entry by entry and night by night. A wrong pairing of dusk with the next
// dawn, a lost night at the turn of the year, an economy window on the wrong day, a blip of
// darkness in a polar night or a device day off by one around 29 February would each switch a
// district's lights at the wrong time.
#include "tools/schedule/sun/sun_schedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "exchange/schedule_reader.h"
#include "device/catalogue.h"
#include "tests/common/exchange_fakes.h"
#include "tests/common/host_object.h"
#include "exchange/device_year_moment.h"
#include "exchange/schedule_file.h"
#include "tools/schedule/schedule_listing.h"
#include "tools/schedule/sun/sun_rules.h"

namespace {

using namespace toran::exchange;
using namespace toran::schedule;
using namespace toran::schedule::sun;
using namespace std::chrono;

constexpr OutputStates kAll{true, true, true}, kEconomy{true, false, true}, kOff{};

// Ten lines of a Moscow district.
constexpr const char* kMoscow =
    "# Moscow, a district\n"
    "place 55.75 37.62\n"
    "utc_offset +3\n"
    "dusk sunset +10       # on ten minutes after sunset\n"
    "dawn sunrise -15\n"
    "night 1 1 1\n"
    "economy 01:00 05:00  1 0 1\n"
    "except 31.12 night 1 1 1\n"
    "except 01.05-03.05 off\n";

// A listing without its heading's comment lines.
std::string WithoutComments(const std::string& text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = std::min(text.find('\n', pos), text.size() - 1);
    if (text[pos] != '#') out += text.substr(pos, end - pos + 1);
    pos = end + 1;
  }
  return out;
}

// The nights with lights: the listing without its heading and its "unlit" lines.
std::string LitNights(const std::string& nights) {
  std::string out;
  for (std::size_t pos = 0; pos < nights.size();) {
    const std::size_t end = std::min(nights.find('\n', pos), nights.size() - 1);
    const std::string line = nights.substr(pos, end - pos + 1);
    if (line[0] != '#' && !line.ends_with("  unlit\n")) out += line;
    pos = end + 1;
  }
  return out;
}

std::string WithYear(const char* rules, int year) {
  return std::string(rules) + "year " + std::to_string(year) + "\n";
}

YearSchedule Build(const std::string& text) {
  const toran::schedule::sun::ParsedSunRules parsed = toran::schedule::sun::ParseSunRules(text);
  EXPECT_TRUE(parsed.errors.empty()) << parsed.errors[0].line << ": " << parsed.errors[0].message;
  const toran::schedule::sun::SunSchedule built =
      BuildSunSchedule(*parsed.rules, *parsed.rules->year);
  EXPECT_TRUE(built.errors.empty());
  return built.schedule.value_or(YearSchedule{});
}

sys_seconds At(int y, unsigned m, unsigned d, int h, int min, int sec = 0) {
  return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min} + seconds{sec};
}

// The commanded outputs that ApplySchedule writes from the file at a local standard time.
OutputStates PlugInChooses(const std::vector<std::uint8_t>& file, sys_seconds local_standard) {
  fixture::MemoryFiles files;
  files.Put("C:\\sun.bin", file);
  fixture::HostObject host;
  host.SetScheduleFile("C:\\sun.bin");
  host.SetValue(toran::device::piSetMode, 1.0);
  fixture::FixedClocks clock(local_standard);
  EXPECT_EQ(toran::exchange::ApplySchedule(*host.get(), clock, files).outcome,
            toran::exchange::ScheduleOutcome::Applied);
  return {host.Value(toran::device::piSetOut1) == 1.0, host.Value(toran::device::piSetOut2) == 1.0,
          host.Value(toran::device::piSetOut3) == 1.0};
}

// The moment of dusk or dawn of a device day (seconds of the device year), before the offsets.
sys_seconds SunMomentOf(const std::string& rules_text, int y, int device_day, bool dusk) {
  const SunRules rules = *toran::schedule::sun::ParseSunRules(rules_text).rules;
  const DaySun d = SunOfDeviceYear(rules, y)[device_day + 1];
  const double second = dusk ? d.dusk : d.dawn;
  // Device days from 1 March on run one ahead of the calendar in a year without 29 February.
  const int calendar_shift = !year{y}.is_leap() && device_day >= 60 ? 1 : 0;
  return sys_days{year{y} / January / 1} - days{calendar_shift} +
         seconds{static_cast<long long>(second)};
}

TEST(SunSchedule, ThePlugInsReaderFollowsDuskDawnEconomyAndExceptions) {
  const std::string moscow = WithYear(kMoscow, 2027), leap = WithYear(kMoscow, 2028);
  const std::string murmansk =
      WithYear("place 68.97 33.08\nutc_offset +3\neconomy 01:00 05:00 1 0 1\n", 2027);
  const std::vector<std::uint8_t> file_2027 = CompileSchedule(Build(moscow));
  const std::vector<std::uint8_t> file_2028 = CompileSchedule(Build(leap));
  const std::vector<std::uint8_t> file_north = CompileSchedule(Build(murmansk));
  const sys_seconds dusk = SunMomentOf(moscow, 2027, 14, true);   // 15 January
  const sys_seconds dawn = SunMomentOf(moscow, 2027, 15, false);  // 16 January
  struct Row {
    const char* name;
    const std::vector<std::uint8_t>& file;
    sys_seconds local_standard;
    OutputStates expected;
  } rows[] = {
      {"sunset, before its offset", file_2027, dusk + minutes{9}, kOff},
      {"sunset plus ten minutes", file_2027, dusk + minutes{11}, kAll},
      {"the economy window", file_2027, At(2027, 1, 16, 1, 0, 1), kEconomy},
      {"just before the window", file_2027, At(2027, 1, 16, 0, 59, 58), kAll},
      {"after the window", file_2027, At(2027, 1, 16, 5, 0, 1), kAll},
      {"sunrise minus fifteen minutes", file_2027, dawn - minutes{14}, kOff},
      {"just before that", file_2027, dawn - minutes{16}, kAll},
      {"noon", file_2027, At(2027, 1, 16, 12, 0), kOff},
      {"a night without lights", file_2027, At(2027, 5, 2, 23, 30), kOff},
      {"the night after it", file_2027, At(2027, 5, 4, 23, 30), kAll},
      {"30 December's night keeps its economy", file_2027, At(2027, 12, 31, 2, 0), kEconomy},
      {"the holiday all night", file_2027, At(2027, 12, 31, 23, 0), kAll},
      {"31 December 23:59:58", file_2027, At(2027, 12, 31, 23, 59, 58), kAll},
      {"1 January 00:00:00", file_2027, At(2027, 1, 1, 0, 0, 0), kAll},
      {"the holiday night into 1 January", file_2027, At(2027, 1, 1, 3, 0), kAll},
      {"28 February's night, not a leap year", file_2027, At(2027, 3, 1, 2, 0), kEconomy},
      {"1 March, not a leap year", file_2027, At(2027, 3, 1, 12, 0), kOff},
      {"29 February's night in a leap year", file_2028, At(2028, 2, 29, 2, 0), kEconomy},
      {"29 February noon", file_2028, At(2028, 2, 29, 12, 0), kOff},
      {"1 March evening in a leap year", file_2028, At(2028, 3, 1, 21, 0), kAll},
      {"68.97 N, December noon: polar night", file_north, At(2027, 12, 15, 12, 0), kAll},
      {"68.97 N, December night: its economy", file_north, At(2027, 12, 16, 2, 0), kEconomy},
      {"68.97 N, June midnight: polar day", file_north, At(2027, 6, 21, 0, 0), kOff},
      {"68.97 N, March night", file_north, At(2027, 3, 15, 22, 0), kAll},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PlugInChooses(row.file, row.local_standard), row.expected);
  }
}

// At high latitudes the regimes change: the file must stay a clean schedule (increasing
// moments, each a change) and the polar night must have no moment of darkness.
TEST(SunSchedule, HighLatitudesGiveCleanFiles) {
  const char* places[] = {
      "place 68.97 33.08\nutc_offset +3\n",
      "place 68.97 33.08\nutc_offset +3\ndusk civil +20\ndawn civil -20\n",
      "place -78 166\nutc_offset +12\neconomy 23:00 02:00 0 1 0\n", "place 89.9 0\nutc_offset 0\n",
      ("place 64.54 40.54\nutc_offset +3\ndusk sunset +60\ndawn sunrise -60\n")};
  for (const char* place : places) {
    SCOPED_TRACE(place);
    const YearSchedule schedule = Build(WithYear(place, 2027));
    ASSERT_FALSE(schedule.entries.empty());
    OutputStates previous = schedule.before;
    for (std::size_t i = 0; i < schedule.entries.size(); ++i) {
      if (i > 0) ASSERT_LT(schedule.entries[i - 1].start, schedule.entries[i].start);
      ASSERT_LT(schedule.entries[i].start, kYearUnits);
      ASSERT_NE(schedule.entries[i].outputs, previous) << "entry " << i;
      previous = schedule.entries[i].outputs;
    }
    const ReadSchedule read = ReadScheduleFile(CompileSchedule(schedule));
    EXPECT_EQ(read.schedule, schedule);
  }
  // Murmansk's polar night, 10 to 25 December, around the clock.
  const YearSchedule north = Build(WithYear(places[0], 2027));
  for (std::uint32_t t = (343u * 86400) / 2; t < (359u * 86400) / 2; t += 300)
    ASSERT_EQ(StatesInForce(north, t), kAll) << "at " << t * 2 << " s";
  for (std::uint32_t t = (166u * 86400) / 2; t < (176u * 86400) / 2; t += 300)
    ASSERT_EQ(StatesInForce(north, t), kOff) << "polar day, at " << t * 2 << " s";
}

// A rule the tool cannot satisfy is named by its line, with the reason.
TEST(SunSchedule, RefusesRulesItCannotSatisfy) {
  const std::string place = "place 55.75 37.62\nutc_offset +3\n";  // lines 1 and 2
  struct Row {
    const char* name;
    std::string text;
    int line;
    const char* message;
  } rows[] = {
      {"latitude beyond 90", "place 90.5 37\nutc_offset +3\n", 1,
       "a latitude lies within -90 to 90 degrees"},
      {"longitude beyond 180", "place 55 181\nutc_offset +3\n", 1,
       "a longitude lies within -180 to 180 degrees"},
      {"place without longitude", "place 55\nutc_offset +3\n", 1,
       "expected \"place LATITUDE LONGITUDE\" in decimal degrees"},
      {"no place", "utc_offset +3\n", 1, "no \"place LATITUDE LONGITUDE\" rule"},
      {"no clock, told at the last rule", "place 55 37\n# a district\n", 1,
       "no \"utc_offset HOURS\" rule: the cabinet clock's local standard time"},
      {"UTC offset beyond 14 hours", "place 55 37\nutc_offset +15\n", 2,
       "a UTC offset lies within -12 to +14 hours"},
      {"UTC offset with bad minutes", "place 55 37\nutc_offset +5:3\n", 2,
       "expected \"utc_offset HOURS\" or HOURS:MINUTES, such as +3 or +5:30"},
      {"year out of range", place + "year 1900\n", 3, "the sun is computed for years 1950 to 2100"},
      {"unknown dusk", place + "dusk noon\n", 3,
       "expected \"dusk sunset|civil|altitude DEGREES [MINUTES]\""},
      {"dusk at sunrise", place + "dusk sunrise +10\ndawn sunrise -15\n", 3,
       "dusk is when the sun goes down: \"sunset\", not \"sunrise\""},
      {"dawn at sunset", place + "dusk sunset +10\ndawn sunset -15\n", 4,
       "dawn is when the sun comes up: \"sunrise\", not \"sunset\""},
      {"offset of five hours", place + "dawn sunrise -300\n", 3,
       "an offset of at most 240 minutes either way"},
      {"offset not whole", place + "dusk sunset +1.5\n", 3,
       "an offset is a whole number of minutes, such as +10 or -15"},
      {"altitude too high", place + "dusk altitude 45\n", 3,
       "an altitude lies within -30 to 30 degrees"},
      {"second dusk", place + "dusk civil\ndusk sunset\n", 4, "a second \"dusk\" rule"},
      {"night with two states", place + "night 1 1\n", 3,
       "expected \"night\" and three output states 0 or 1"},
      {"economy of no length", place + "economy 01:00 01:00 1 0 1\n", 3,
       "an economy window ends where it starts"},
      {"economy at 25:00", place + "economy 25:00 05:00 1 0 1\n", 3,
       "expected \"economy HH:MM HH:MM\" and three output states 0 or 1"},
      {"exception backwards", place + "except 03.05-01.05 off\n", 3,
       "a date range runs forward within the year"},
      {"exception on 30 February", place + "except 30.02 off\n", 3,
       "no such date \"30.02\": no such day in that month"},
      {"exception in a 13th month", place + "except 01.12-01.13 off\n", 3,
       "no such date \"01.12-01.13\": no such month"},
      {"exception with no date", place + "except xmas off\n", 3,
       "expected \"except DD.MM[-DD.MM]\" and \"off\" or \"night\" with three states"},
      // An unknown rule names the rules, or the one it is a letter or two from.
      {"unknown rule", place + "lights on\n", 3,
       "unknown rule \"lights\" (the rules: place, utc_offset, year, dusk, dawn, night, economy, "
       "except)"},
      {"mistyped rule", place + "dusc sunset +10\n", 3,
       "unknown rule \"dusc\": did you mean \"dusk\"?"},
      {"mistyped longer rule", place + "ecomony 01:00 05:00 1 0 1\n", 3,
       "unknown rule \"ecomony\": did you mean \"economy\"?"},
      // A decimal comma, natural in Russian, is named with the fix.
      {"place with decimal commas", "place 55,75 37,62\nutc_offset +3\n", 1,
       "decimal degrees are written with a point, not a comma: \"place 55.75 37.62\""},
      {"altitude with a decimal comma", place + "dusk altitude -0,833\n", 3,
       "decimal degrees are written with a point, not a comma: \"altitude -0.833\""},
      {"offsets that close every night",
       "place 0 0\nutc_offset 0\nyear 2027\ndusk altitude -30 +240\ndawn altitude -30 -240\n", 4,
       "the offsets move dusk past dawn on every night of the year"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const toran::schedule::sun::ParsedSunRules parsed =
        toran::schedule::sun::ParseSunRules(row.text);
    std::vector<toran::schedule::LineError> errors = parsed.errors;
    if (parsed.rules)
      errors = BuildSunSchedule(*parsed.rules, parsed.rules->year.value_or(2027)).errors;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, row.line);
    EXPECT_EQ(errors[0].message, row.message);
  }
}

TEST(SunSchedule, TheComingYearIsTheNextCalendarYear) {
  EXPECT_EQ(toran::schedule::sun::ComingYear(At(2026, 12, 23, 12, 0)), 2027);
  EXPECT_EQ(toran::schedule::sun::ComingYear(At(2027, 1, 1, 0, 0)), 2028);
}

// The listings: entries in CSV, and nights with their economy, lights through a noon (a polar
// night) one line a night, and the night across the turn of the year whole under 31 December.
TEST(ScheduleListing, PrintsEntriesAndNights) {
  const auto u = [](unsigned day, int h, int m) {
    return (day * 86400 + static_cast<std::uint32_t>(h * 3600 + m * 60)) / 2;
  };
  const YearSchedule schedule{kAll,
                              {{u(0, 8, 30), kOff},
                               {u(0, 16, 0), kAll},
                               {u(1, 1, 0), kEconomy},
                               {u(1, 5, 0), kAll},
                               {u(1, 8, 31), kOff},
                               {u(59, 18, 0), {false, true, false}},
                               {u(59, 23, 0), {true, false, false}},
                               {u(60, 7, 0), kOff},
                               {u(100, 16, 0), kAll},
                               {u(102, 10, 0), kOff},
                               {u(365, 16, 5), kAll}}};
  EXPECT_EQ(toran::schedule::ScheduleCsv(schedule),
            "moment,output1,output2,output3\n"
            "01.01 00:00:00,1,1,1\n"
            "01.01 08:30:00,0,0,0\n"
            "01.01 16:00:00,1,1,1\n"
            "02.01 01:00:00,1,0,1\n"
            "02.01 05:00:00,1,1,1\n"
            "02.01 08:31:00,0,0,0\n"
            "29.02 18:00:00,0,1,0\n"
            "29.02 23:00:00,1,0,0\n"
            "01.03 07:00:00,0,0,0\n"
            "10.04 16:00:00,1,1,1\n"
            "12.04 10:00:00,0,0,0\n"
            "31.12 16:05:00,1,1,1\n");
  const std::string nights = toran::schedule::ScheduleNights(schedule);
  EXPECT_EQ(LitNights(nights),
            "01.01  on 16:00:00 1 1 1  economy 01:00:00 1 0 1  back 05:00:00 1 1 1  off 08:31:00\n"
            "29.02  on 18:00:00 0 1 0  change 23:00:00 1 0 0  off 07:00:00\n"
            "10.04  on 16:00:00 1 1 1\n"
            "11.04  lit 12:00:00 1 1 1  off 10:00:00\n"
            "31.12  on 16:05:00 1 1 1  off 08:30:00\n");
  // Every night has its line, in order from 01.01 to 31.12: those without lights "unlit".
  const std::string lines = WithoutComments(nights);
  std::size_t pos = 0;
  for (std::uint32_t night = 0; night < 366; ++night) {
    const std::string date = toran::exchange::MomentText(night * 86400).substr(0, 5);
    SCOPED_TRACE(date);
    ASSERT_EQ(lines.compare(pos, 7, date + "  "), 0) << lines.substr(pos, 40);
    const bool lit = night == 0 || night == 59 || night == 100 || night == 101 || night == 365;
    const std::size_t end = lines.find('\n', pos);
    EXPECT_EQ(lines.substr(pos, end - pos) == date + "  unlit", !lit);
    pos = end + 1;
  }
  EXPECT_EQ(pos, lines.size());
  // The heading says what each kind of item means.
  for (const char* word : {"#   on ", "#   economy ", "#   back ", "#   change ", "#   off ",
                           "#   lit ", "#   unlit "}) {
    SCOPED_TRACE(word);
    EXPECT_NE(nights.find(word), std::string::npos);
  }
}

// A polar night across the turn of the year: the listing still runs from the night of 01.01 to
// that of 31.12, which ends in the year's first hours; a change back to "before" at the turn of
// the year is the cabinet's own and shows.
TEST(ScheduleListing, ListsAPolarNightFromTheFirstOfJanuary) {
  const auto u = [](unsigned day, int h, int m) {
    return (day * 86400 + static_cast<std::uint32_t>(h * 3600 + m * 60)) / 2;
  };
  struct Row {
    const char* name;
    YearSchedule schedule;
    const char* nights;
  } rows[] = {
      {"lit from 01.01 to 03.01, and from 30.12",
       {kAll, {{u(2, 11, 0), kOff}, {u(2, 15, 0), kAll}, {u(3, 10, 30), kOff},
               {u(364, 14, 0), kAll}}},
       "01.01  lit 12:00:00 1 1 1\n"
       "02.01  lit 12:00:00 1 1 1  off 11:00:00\n"
       "03.01  on 15:00:00 1 1 1  off 10:30:00\n"
       "30.12  on 14:00:00 1 1 1\n"
       "31.12  lit 12:00:00 1 1 1\n"},
      // Lights off and on again within one night (all off for an economy window, the
      // minutes of daylight as a polar night ends) stay on that night's one line.
      {"off and on again in one night, and through a noon",
       {kOff, {{u(0, 18, 0), kAll}, {u(1, 1, 0), kOff}, {u(1, 5, 0), kAll}, {u(1, 8, 0), kOff},
               {u(9, 16, 0), kAll}, {u(10, 12, 30), kOff}, {u(10, 13, 10), kAll},
               {u(11, 9, 0), kOff}}},
       "01.01  on 18:00:00 1 1 1  off 01:00:00  on 05:00:00 1 1 1  off 08:00:00\n"
       "10.01  on 16:00:00 1 1 1\n"
       "11.01  lit 12:00:00 1 1 1  off 12:30:00  on 13:10:00 1 1 1  off 09:00:00\n"},
      {"economy at the end of the year, \"before\" all on",
       {kAll, {{u(0, 9, 0), kOff}, {u(0, 16, 0), kAll}, {u(1, 9, 0), kOff},
               {u(365, 16, 0), kAll}, {u(365, 23, 0), kEconomy}}},
       "01.01  on 16:00:00 1 1 1  off 09:00:00\n"
       "31.12  on 16:00:00 1 1 1  economy 23:00:00 1 0 1  back 00:00:00 1 1 1  off 09:00:00\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LitNights(toran::schedule::ScheduleNights(row.schedule)), row.nights);
  }
}

}  // namespace
