// The time of day that stamps the programs' log lines: hours, minutes, seconds and
// milliseconds of the wall clock, always 12 characters, whatever the day (before 1970 too,
// where a careless division would count back from midnight the wrong way).
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;
using toran::platform::LogTimeText;
using toran::platform::WallClock;

TEST(LogTime, HoursMinutesSecondsAndMillisecondsOfTheDay) {
  const sys_days day = 2025y / June / 15;
  struct Row {
    const char* name;
    WallClock t;
    const char* text;
  } rows[] = {
      {"midnight", WallClock{day}, "00:00:00.000"},
      {"the last millisecond of a day", day + 23h + 59min + 59s + 999ms, "23:59:59.999"},
      {"milliseconds kept with their zeros", day + 9h + 5min + 7s + 42ms, "09:05:07.042"},
      {"a day before 1970", sys_days{1969y / December / 31} + 18h + 30min + 1ms, "18:30:00.001"},
      {"the day before 1 January 1970, its last millisecond", WallClock{-1ms}, "23:59:59.999"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LogTimeText(row.t), row.text);
  }
  EXPECT_EQ(toran::platform::LogTimeNow().size(), 12u);
}

}  // namespace
