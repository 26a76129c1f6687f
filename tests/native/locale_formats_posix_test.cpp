// The native build's fixed formats, and no crash for date-times that no calendar converts.
#include <gtest/gtest.h>

#include <limits>

#include "platform/locale_formats.h"

namespace {

using namespace toran::platform;

// The whole part of a value counts days from 30.12.1899 and the fraction is the share of a day, so
// 1.5 is noon one day later and 47109 / 86400 is 13:05:09.
TEST(LocaleFormatsPosix, TimeAndDate) {
  struct Case {
    const char* name;
    double v;
    const char* time;
    const char* date;
  };
  // Both ends of the convertible range stand beside their nearest outside neighbours: -693593 is
  // 01.01.0001 while -693594 gives two empty texts, and 2958466, NaN and the infinities give empty
  // texts too.
  const Case cases[] = {
      {"the epoch", 0.0, "00:00:00", "30.12.1899"},
      {"noon of 31 December 1899", 1.5, "12:00:00", "31.12.1899"},
      {"a day in 2025", 45658.0 + (13 * 3600 + 5 * 60 + 9) / 86400.0, "13:05:09", "01.01.2025"},
      {"a day before the epoch", -1.0, "00:00:00", "29.12.1899"},
      {"last second of 9999", 2958465.0 + 86399.0 / 86400.0, "23:59:59", "31.12.9999"},
      {"first day of year 1", -693593.0, "00:00:00", "01.01.0001"},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), "", ""},
      {"infinity", std::numeric_limits<double>::infinity(), "", ""},
      {"minus infinity", -std::numeric_limits<double>::infinity(), "", ""},
      {"year 10000", 2958466.0, "", ""},
      {"before year 1", -693594.0, "", ""},
      {"huge", 1e300, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LongTimeText(c.v), c.time);
    EXPECT_EQ(ShortDateText(c.v), c.date);
  }
}

TEST(LocaleFormatsPosix, DecimalComma) {
  EXPECT_EQ(DecimalSeparator(), ",");
}

}  // namespace
