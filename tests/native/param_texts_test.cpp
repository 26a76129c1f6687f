// The fault, mode and command texts on the bytes the host receives. Guards against rounding a
// value to an integer before the lookup (0.5, 2.5, 1.0000001 match no integer row) and against
// -1.0, "no value", falling into the wrong row.
#include "presentation/param_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/common/expected_texts.h"

namespace {

// NaN equals nothing, itself included, so a lookup by equality must run past each row and end at
// the unknown text.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Converting infinity to an integer is undefined in C++, so this value also guards the lookup
// against a cast.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Shared by the three tests below; name only labels a failing row.
struct Case {
  const char* name;
  double value;
  const char* text;
};

// 0.0 and -1.0 share the no-errors text, but -2.0 does not: the rule is these two exact values,
// not "zero or less".
TEST(ParamTexts, FaultText) {
  const Case cases[] = {
      {"no fault", 0.0, expected::kNoErrors},
      {"no value", -1.0, expected::kNoErrors},
      {"no link", 1.0, expected::kNoLink},
      {"plan", 2.0, expected::kPlanError},
      {"tamper", 3.0, expected::kTampered},
      {"meter", 4.0, expected::kMeterError},
      {"power", 5.0, expected::kPowerError},
      {"code 6", 6.0, expected::kUnknownError},
      {"half", 0.5, expected::kUnknownError},
      {"2.5", 2.5, expected::kUnknownError},
      {"near 1", 1.0000001, expected::kUnknownError},
      {"-2", -2.0, expected::kUnknownError},
      {"NaN", kNaN, expected::kUnknownError},
      {"infinity", kInf, expected::kUnknownError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toran::presentation::FaultText(c.value), c.text);
  }
}

// Unlike a fault, a mode of -1.0 has no wording of its own and falls to the unknown text, as do
// 4.0 and 6.0.
TEST(ParamTexts, ModeText) {
  const Case cases[] = {
      {"autonomous", 0.0, expected::kAutonomous}, {"coordinated", 1.0, expected::kCoordinated},
      {"dispatcher", 2.0, expected::kDispatcher}, {"independent", 3.0, expected::kIndependent},
      {"mode 4", 4.0, expected::kUnknownMode},    {"no value", -1.0, expected::kUnknownMode},
      {"half", 0.5, expected::kUnknownMode},      {"2.5", 2.5, expected::kUnknownMode},
      {"mode 6", 6.0, expected::kUnknownMode},    {"NaN", kNaN, expected::kUnknownMode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toran::presentation::ModeText(c.value), c.text);
  }
}

// Commands are numbered differently from reported modes, so the two tables can't be merged: 0 is
// local here but autonomous in ModeText, and 3 is autonomous here but independent there. Only 1
// and 2 agree. -1.0 is a proper value, meaning that the command is not changed.
TEST(ParamTexts, CommandText) {
  const Case cases[] = {
      {"not changed", -1.0, expected::kNotChanged},
      {"local", 0.0, expected::kSetLocal},
      {"coordinated", 1.0, expected::kSetCoordinated},
      {"dispatcher", 2.0, expected::kSetDispatcher},
      {"autonomous", 3.0, expected::kSetAutonomous},
      {"1.5", 1.5, expected::kUnknownCommand},
      {"4", 4.0, expected::kUnknownCommand},
      {"half", 0.5, expected::kUnknownCommand},
      {"2.5", 2.5, expected::kUnknownCommand},
      {"6", 6.0, expected::kUnknownCommand},
      {"NaN", kNaN, expected::kUnknownCommand},
  };
  // EXPECT_EQ does not stop the loop, so one wrong row still lets the rest be checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toran::presentation::CommandText(c.value), c.text);
  }
}

}  // namespace
