// The number text: two decimals, the separator given, and no crash or cut text for values that
// a "%0.2f" into a small buffer would overflow.
#include "presentation/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>

namespace {

TEST(NumberText, Values) {
  struct Case {
    const char* name;
    double value;
    const char* separator;
    const char* text;
  };
  const Case cases[] = {
      {"whole", 3.0, ",", "3,00"},
      {"one", 1.0, ".", "1.00"},
      {"negative", -1.0, ",", "-1,00"},
      {"rounds up", 2.675, ".", "2.67"},  // 2.675 is 2.67499999... in binary
      {"rounds half", 0.125, ".", "0.12"},
      {"small negative", -0.001, ".", "-0.00"},
      {"negative zero", -0.0, ",", "0,00"},
      {"no thousands separator", 1234567.891, ",", "1234567,89"},
      {"separator of several bytes", 1.5, "<>", "1<>50"},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), ",", "nan"},
      {"negative NaN", -std::numeric_limits<double>::quiet_NaN(), ",", "nan"},
      {"infinity", std::numeric_limits<double>::infinity(), ",", "inf"},
      {"minus infinity", -std::numeric_limits<double>::infinity(), ",", "-inf"},
      {"smallest", DBL_TRUE_MIN, ",", "0,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    toran::presentation::AppendNumberText(c.value, c.separator, out);
    EXPECT_EQ(out, c.text);
  }
}

TEST(NumberText, LargestValuesKeepAllDigits) {
  std::string out = "x";
  toran::presentation::AppendNumberText(-DBL_MAX, ",", out);
  ASSERT_EQ(out.size(), 1u + 1 + 309 + 3);  // the old text, '-', 309 digits, ",00"
  EXPECT_EQ(out.substr(0, 6), "x-1797");
  EXPECT_EQ(out.substr(out.size() - 3), ",00");
}

}  // namespace
