// Date-times against the host's day numbering, and the half-even rounding with its limits.
#include "host_interface/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "device/rounding.h"

namespace {

using namespace std::chrono;

// Day 0 is 30 December 1899. 1 March 1900 is day 61: 1 January is day 2, then come 31 days of
// January and 28 of February. A count with a 29 February in 1900 would give 62.
TEST(DateTime, DayNumbers) {
  struct Row {
    const char* name;
    sys_days day;
    double expected;
  } rows[] = {
      {"epoch", year{1899} / December / 30, 0.0},
      {"next day", year{1899} / December / 31, 1.0},
      {"1 January 1900", year{1900} / January / 1, 2.0},
      {"1 March 1900 (no 29 February in 1900)", year{1900} / March / 1, 61.0},
      {"15 June 2025", year{2025} / June / 15, 45823.0},
      {"1 January 2256", year{2256} / January / 1, 130028.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Exact comparison is right here: whole days, and the half day further down, have exact values
    // as doubles.
    EXPECT_EQ(toran::ToDateTime(row.day), row.expected);
    auto back = toran::FromDateTime(row.expected);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(floor<days>(*back), row.day);
  }
  EXPECT_EQ(toran::ToDateTime(sys_days{year{2025} / June / 15} + hours{12}), 45823.5);
}

// Before the epoch the whole part is the day and the fraction, without its sign, the time of
// day, both ways.
TEST(DateTime, BeforeTheEpoch) {
  // The fraction is added to the day and not taken from it: -1.25 is day -1, 29 December, plus a
  // quarter of a day, so 06:00 of the 29th and not 18:00 of the 28th.
  struct Row {
    const char* name;
    double value;
    sys_time<milliseconds> reading;
  } rows[] = {
      {"30 December 1899 18:00", -0.75, sys_days{year{1899} / December / 30} + hours{18}},
      {"29 December 1899 06:00", -1.25, sys_days{year{1899} / December / 29} + hours{6}},
      {"29 December 1899 00:00", -1.0, sys_days{year{1899} / December / 29} + hours{0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto back = toran::FromDateTime(row.value);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, row.reading);
    // The way back is checked only from -1.0 down. On day 0 the sign is lost: -0.75 and 0.75 both
    // read as 18:00 on 30 December 1899, so that reading cannot give -0.75 again.
    if (row.value <= -1.0) EXPECT_EQ(toran::ToDateTime(row.reading), row.value);
  }
}

// The finite limits sit on the first refused day at each end: 2958466 would be 1 January 10000,
// and -693594 the day before 1 January 0001. The last three checks stand just inside them.
TEST(DateTime, OutsideWhatThePlatformConverts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {nan, inf, -inf, 2958466.0, 1e300, -693594.0, -1e300}) {
    SCOPED_TRACE(v);
    EXPECT_FALSE(toran::FromDateTime(v).has_value());
  }
  EXPECT_TRUE(toran::FromDateTime(2958465.999).has_value());  // 31 December 9999
  EXPECT_TRUE(toran::FromDateTime(-693593.0).has_value());    // 1 January 0001
  EXPECT_TRUE(toran::FromDateTime(-693593.5).has_value());    // noon that day
}

// Halves go to the even neighbour; NaN is 0; beyond 64 bits saturates.
TEST(Rounding, HalfEvenAndLimits) {
  // Two rows catch rounding done by adding 0.5 and cutting. 0.49999999999999994 plus 0.5 becomes
  // 1.0 as a double, and 2^52 + 1 plus 0.5 becomes 2^52 + 2. The row at -2^63 is the lowest 64-bit
  // value itself, so it must come through exactly.
  struct Row {
    double v;
    std::int64_t expected;
  } rows[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.6, 3},
      {2.4, 2},
      {-2.6, -3},
      {767.4, 767},
      {0.49999999999999994, 0},
      {4503599627370497.0, 4503599627370497},  // 2^52 + 1: already whole
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int64_t>::max()},
      {-std::numeric_limits<double>::infinity(), std::numeric_limits<std::int64_t>::min()},
      {1e300, std::numeric_limits<std::int64_t>::max()},
      {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.v);
    EXPECT_EQ(toran::device::RoundHalfEven(row.v), row.expected);
  }
}

}  // namespace
