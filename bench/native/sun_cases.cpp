// The schedule tool's year from the sun: rules read, the year's dusks and dawns computed, the
// nights laid out with their economy windows and exceptions, and the file's bytes written;
// beside the sun's computation alone (the 368 days that the year and the days around it need).
#include <string_view>

#include "bench/native/cases.h"
#include "bench/native/table_reporter.h"
#include "exchange/schedule_file.h"
#include "tools/schedule/sun/sun_rules.h"
#include "tools/schedule/sun/sun_schedule.h"

namespace bench {
namespace {

constexpr std::string_view kRules =
    "place 55.75 37.62\n"
    "utc_offset +3\n"
    "year 2027\n"
    "dusk sunset +10\n"
    "dawn sunrise -15\n"
    "night 1 1 1\n"
    "economy 01:00 05:00 1 0 1\n"
    "economy 23:30 00:30 0 1 0\n"
    "except 31.12 night 1 1 1\n"
    "except 01.05-03.05 off\n";

void SunScheduleCase(benchmark::State& state) {
  for (auto _ : state) {
    std::string_view text = kRules;
    benchmark::DoNotOptimize(text);
    const auto parsed = toran::schedule::sun::ParseSunRules(text);
    const auto built = toran::schedule::sun::BuildSunSchedule(*parsed.rules, 2027);
    const auto bytes = toran::exchange::CompileSchedule(*built.schedule);
    benchmark::DoNotOptimize(bytes.data());
  }
}

void SunAloneFloor(benchmark::State& state) {
  const toran::schedule::sun::SunRules rules = *toran::schedule::sun::ParseSunRules(kRules).rules;
  for (auto _ : state) {
    const auto days = toran::schedule::sun::SunOfDeviceYear(rules, 2027);
    benchmark::DoNotOptimize(days.data());
  }
}

}  // namespace

void RegisterSunCases() {
  RegisterCase("year schedule from the sun (sun RULES OUT)", SunScheduleCase,
               "the year's sun alone: 368 days of dusk and dawn", SunAloneFloor);
}

}  // namespace bench
