// The text exports through the real DLL, under the user locale that the environment sets
// (TORAN_LOCALE=ru or en, with LANG and LC_ALL to match): the time-and-date text against the
// locale API's own formats, the decimal separator, the result buffers, the bytes removed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "tests/common/expected_texts.h"
#include "tests/common/host_object.h"
#include "tests/wine/plugin_library.h"

namespace {

using wine_host::DoubleWords;
using wine_host::PluginLibrary;
using wine_host::Word;

// An unset variable gives an empty string, since a std::string may not be built from null; the
// first test then fails with its hint.
std::string ExpectedLocale() {
  const char* locale = std::getenv("TORAN_LOCALE");
  return locale != nullptr ? locale : "";
}

// The length -1 converts the terminating null as well, so out is a complete C string as long as
// the text and its null fit in 256 bytes.
std::string ToWin1251(const wchar_t* text) {
  char out[256] = {};
  WideCharToMultiByte(1251, 0, text, -1, out, sizeof out, nullptr, nullptr);
  return out;
}

// The locale API's long time and short date of a date-time given as its calendar fields.
std::string LocaleTimeAndDate(SYSTEMTIME st) {
  // Time comes first, then two spaces, then the date and the year mark. The tests find the border
  // between time and date by searching for those two spaces.
  wchar_t time[128] = {}, date[128] = {};
  EXPECT_GT(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128), 0);
  EXPECT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128), 0);
  return ToWin1251(time) + "  " + ToWin1251(date) + expected::kYearMark;
}

std::string LocaleDecimalSeparator() {
  wchar_t separator[8] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  return ToWin1251(separator);
}

// Each test gets a new fixture, so values set in one host object do not reach the next test. The
// assertion in SetUp keeps a test body from running without the DLL.
class Texts : public ::testing::Test {
 protected:
  PluginLibrary dll;
  fixture::HostObject host;

  void SetUp() override { ASSERT_TRUE(dll.loaded()) << "toran_01_razid.dll not found"; }

  // The callee takes its arguments off the stack: three 4-byte words make 12 bytes. The pointer
  // leads into the DLL's own result buffer, so a text needed after the next GetParam call has to
  // be copied first.
  const char* Param(int pack, int index) {
    const auto r = dll.Call("GetParam", {Word(host.get()), Word(pack), Word(index)});
    EXPECT_EQ(r.removed, 12);
    return reinterpret_cast<const char*>(r.eax);
  }
  // The double travels as two 4-byte words after pack and index, which makes 16 bytes to remove.
  const char* ParamString(int pack, int index, double v) {
    const auto d = DoubleWords(v);
    const auto r = dll.Call("GetParamString", {Word(pack), Word(index), d[0], d[1]});
    EXPECT_EQ(r.removed, 16);
    return reinterpret_cast<const char*>(r.eax);
  }
};

// Without this check a run under the wrong locale could pass unnoticed, because most expectations
// elsewhere are built from whatever locale is active.
TEST_F(Texts, RunsUnderTheUserLocaleAsked) {
  const std::string want = ExpectedLocale();
  ASSERT_TRUE(want == "ru" || want == "en") << "set TORAN_LOCALE to ru or en";
  const LANGID language = PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID()));
  EXPECT_EQ(language, want == "ru" ? LANG_RUSSIAN : LANG_ENGLISH);
  EXPECT_EQ(LocaleDecimalSeparator(), want == "ru" ? "," : ".");
}

TEST_F(Texts, TimeAndDateFollowTheLocale) {
  struct Case {
    const char* name;
    double v;
    SYSTEMTIME st;  // year, month, day of week, day, hour, minute, second, ms
    const char* english_time;
    const char* russian_date;  // the Russian short date (the long time is H:mm:ss or HH:mm:ss)
  };
  // Day 0 is 30 December 1899 and whole days count from there, so 45844 is 6 July 2025. The
  // fraction is the time of day: 15:04:05 is 54245 seconds of 86400.
  const Case cases[] = {
      {"the epoch", 0.0, {1899, 12, 6, 30, 0, 0, 0, 0}, "12:00:00 AM", "30.12.1899"},
      {"an afternoon in 2025",
       45844.0 + (15 * 3600 + 4 * 60 + 5) / 86400.0,
       {2025, 7, 0, 6, 15, 4, 5, 0},
       "3:04:05 PM",
       "06.07.2025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = LocaleTimeAndDate(c.st);
    host.SetValue(0, c.v);
    // GetParam reads the value from the host object and puts a prefix before the text;
    // GetParamString gets the value as an argument and returns the bare text.
    EXPECT_EQ(std::string(Param(0, 0)), expected::kTimePrefix + text);
    EXPECT_EQ(std::string(ParamString(0, 0, c.v)), text);
    // The literals pin down what the locale API itself returned, which would otherwise be compared
    // only with itself. Under Russian just the date is compared, because the hour may have one
    // digit or two.
    if (ExpectedLocale() == "en") {
      EXPECT_EQ(text.substr(0, text.find("  ")), c.english_time);
    } else {
      EXPECT_EQ(text.substr(text.find("  ")),
                "  " + (c.russian_date + std::string(expected::kYearMark)));
    }
  }
}

// The last two values lie one day outside the years 1 to 9999: 2958466 is 1 January 10000, and
// -693594 is the day before 1 January of year 1.
TEST_F(Texts, UnconvertibleDateTimesGiveAnEmptyTimeAndDate) {
  for (double v : {std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity(), 1e300, 2958466.0, -693594.0}) {
    SCOPED_TRACE(v);
    host.SetValue(0, v);
    EXPECT_STREQ(Param(0, 0), expected::kTimePrefix);
    EXPECT_STREQ(ParamString(0, 0, v), "");
  }
}

TEST_F(Texts, NumbersUseTheDecimalSeparator) {
  const std::string separator = LocaleDecimalSeparator();
  EXPECT_EQ(ParamString(0, 18, 3.0), "3" + separator + "00");
  EXPECT_EQ(ParamString(0, 23, 1.0), "1" + separator + "00");
  // Rounded to two decimals, .567 becomes 57, and no thousands separator is put in.
  EXPECT_EQ(ParamString(1, 2, -1234.567), "-1234" + separator + "57");
  EXPECT_STREQ(ParamString(0, 24, std::numeric_limits<double>::infinity()), "inf");
  // The lowest double has 309 digits before the separator; with the minus sign, the separator and
  // two decimals the text is 313 characters long.
  EXPECT_EQ(std::strlen(ParamString(5, 0, -1.7976931348623157e308)), 1u + 309 + 3);
}

TEST_F(Texts, CaptionOf255CharactersComesWhole) {
  const std::string caption(255, '\xCA');
  host.SetCaption(12, caption);
  host.SetValue(12, 1.0);
  const std::string text = Param(0, 12);
  // 255 caption bytes and the 6 of the state text make 261, so neither part may be cut.
  EXPECT_EQ(text.size(), 261u);
  EXPECT_EQ(text, caption + expected::kCheckPresent);
}

// Both pointers are held across calls to the other export, which shows that the two do not share a
// buffer. After the second GetParam call param is not read again, since its text has been
// replaced.
TEST_F(Texts, EachExportKeepsItsTextUntilItsOwnNextCall) {
  host.SetValue(1, 1.0);
  const char* param = Param(0, 1);
  const char* param_string = ParamString(0, 19, -1.0);
  EXPECT_STREQ(param, expected::kNoLink);
  EXPECT_STREQ(param_string, expected::kNotChanged);
  host.SetValue(2, 0.0);
  EXPECT_STREQ(Param(0, 2), expected::kAutonomous);
  EXPECT_STREQ(param_string, expected::kNotChanged) << "GetParam replaced GetParamString's text";
  EXPECT_STREQ(ParamString(0, 3, 0.0), expected::kOff);
}

TEST_F(Texts, OutsideTheDevice) {
  EXPECT_STREQ(Param(1, 0), "");
  // GetParam has no text for index 24 of pack 0, although GetParamString formats a value for that
  // same index.
  EXPECT_STREQ(Param(0, 24), "");
  EXPECT_STREQ(Param(0, -1), "");
  // A null host object also gives an empty text rather than a null pointer, and the arguments are
  // still removed.
  const auto r = dll.Call("GetParam", {Word(nullptr), Word(0), Word(1)});
  EXPECT_EQ(r.removed, 12);
  EXPECT_STREQ(reinterpret_cast<const char*>(r.eax), "");
}

}  // namespace
