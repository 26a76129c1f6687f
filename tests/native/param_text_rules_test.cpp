// The texts of GetParam (from the host's record) and GetParamString (from a value passed in),
// with fixed formats, on the bytes the host receives.
#include "presentation/param_text_rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "device/catalogue.h"
#include "tests/common/expected_texts.h"
#include "tests/common/host_object.h"

namespace {

using namespace std::string_literals;

// Formats that show what they were asked: "T<v>" and "D<v>", or nothing when told to fail.
class FixedFormats final : public toran::presentation::TextFormats {
 public:
  // Stands in for a date-time that can't be converted. When false, both LongTime and ShortDate
  // give an empty string whatever the value is, so a test picks the failure path by this switch
  // and not by finding a bad number.
  bool convertible = true;
  // std::to_string prints six decimals, so 0.5 comes back as "T0.500000" and the expected text
  // shows which value was handed over.
  std::string LongTime(toran::DateTime v) const override {
    return convertible ? "T" + std::to_string(v) : "";
  }
  std::string ShortDate(toran::DateTime v) const override {
    return convertible ? "D" + std::to_string(v) : "";
  }
  // A comma, so a number text such as "3,00" can't be mistaken for one made with a fixed point.
  std::string DecimalSeparator() const override { return ","; }
};

// Taking b as a std::string lets two plain character pointers be joined; + between the pointers
// themselves would not compile.
std::string Cat(const char* a, const std::string& b) {
  return a + b;
}

// GoogleTest builds a new fixture object for each TEST_F, so captions and the convertible switch
// don't carry over to the next test. Within one test the host's records and out do carry over from
// row to row.
class ParamTextRules : public ::testing::Test {
 protected:
  fixture::HostObject host;
  FixedFormats formats;
  // Starts non-empty so that a builder which appended, or returned without touching it, would fail
  // the exact comparisons. After the first call the text of the previous row plays the same part.
  std::string out = "old text";

  // Puts the value into the host's record first, since BuildParamText takes no value and must read
  // it from there. An index outside the records is not written, but is still passed on to the
  // builder.
  std::string ParamText(int index, double value, int pack = 0) {
    if (index >= 0 && index < fixture::kParams) host.SetValue(index, value);
    toran::presentation::BuildParamText(*host.get(), pack, index, formats, out);
    return out;
  }
  // Here the value goes in as an argument and no host record is involved, which is the difference
  // from ParamText.
  std::string StringText(int pack, int index, double v) {
    toran::presentation::BuildParamStringText(pack, index, v, formats, out);
    return out;
  }
};

TEST_F(ParamTextRules, GetParamTexts) {
  // Time, two spaces, date, then the year mark. The s suffix makes the literal a std::string, so
  // the mark can be added with +.
  const std::string time0 = "T0.000000  D0.000000"s + expected::kYearMark;
  // Only the parameters whose text starts with the host's own caption get one; the other rows
  // expect fixed wording.
  host.SetCaption(toran::device::piInA, "InA");
  host.SetCaption(toran::device::piOutC2, "OutC2");
  host.SetCaption(toran::device::piLinkFailures, "Failures");
  host.SetCaption(toran::device::piTamper, "Tamper");
  struct Case {
    const char* name;
    int index;
    double value;
    std::string text;
  };
  // Faults and modes match exact values only, so 0.5 and 2.5 are unknown. Outputs and checks ask
  // only whether the value is 0: both 0.5 and -1.0 read as on or present. For the failure count
  // and tamper the value is left out, so 3.0 still gives just "Failures: ".
  const Case cases[] = {
      {"time", toran::device::piTime, 0.0, expected::kTimePrefix + time0},
      {"fault none", toran::device::piFault, -1.0, expected::kNoErrors},
      {"fault link", toran::device::piFault, 1.0, expected::kNoLink},
      {"fault 6", toran::device::piFault, 6.0, expected::kUnknownError},
      {"fault 2.5", toran::device::piFault, 2.5, expected::kUnknownError},
      {"fault 0.5", toran::device::piFault, 0.5, expected::kUnknownError},
      {"mode 4", toran::device::piMode, 4.0, expected::kUnknownMode},
      {"mode none", toran::device::piMode, -1.0, expected::kUnknownMode},
      {"mode 2", toran::device::piMode, 2.0, expected::kDispatcher},
      {"output 1 off", toran::device::piOut1, 0.0, expected::kOut1Off},
      {"output 1 half", toran::device::piOut1, 0.5, expected::kOut1On},
      {"output 1 no value", toran::device::piOut1, -1.0, expected::kOut1On},
      {"output 2 on", toran::device::piOut2, 1.0, expected::kOut2On},
      {"output 3 off", toran::device::piOut3, 0.0, expected::kOut3Off},
      {"first check absent", toran::device::piInA, 0.0, Cat("InA", expected::kCheckAbsent)},
      {"last check present", toran::device::piOutC2, 1.0, Cat("OutC2", expected::kCheckPresent)},
      {"check no value", toran::device::piOutC2, -1.0, Cat("OutC2", expected::kCheckPresent)},
      {"failures: caption only", toran::device::piLinkFailures, 3.0, "Failures: "},
      {"tamper: caption only", toran::device::piTamper, 1.0, "Tamper: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParamText(c.index, c.value), c.text);
  }
}

TEST_F(ParamTextRules, GetParamReadsTheHostsCaptionWholeAndWritesNothing) {
  const std::string caption(255, '\xC0');  // 255 times "А"
  host.SetCaption(toran::device::piOutA1, caption);
  // Taken after the caption is set but before ParamText stores the value, so that one store is the
  // only difference expected below.
  const auto before = host.Take();
  const std::string text = ParamText(toran::device::piOutA1, 1.0);
  // 255 caption bytes and the 6 of the check's wording: a caption cut at a shorter buffer would
  // change this sum.
  EXPECT_EQ(text.size(), 261u);
  EXPECT_EQ(text, caption + expected::kCheckPresent);
  EXPECT_TRUE(host.ChangedFields(before).count("piOutA1.Value") == 1);  // set by the test
  EXPECT_EQ(host.ChangedFields(before).size(), 1u);
}

// Valid indexes run from 0 to 23 in pack 0, so 24 is the first one past the end.
TEST_F(ParamTextRules, GetParamOutsideTheDeviceReadsNoRecord) {
  // pack 1 has no records at all: a read there would leave the host's buffers (ASan)
  for (const auto& [pack, index] : {std::pair{1, 0}, {-1, 3}, {0, 24}, {0, -1}, {7, 100}}) {
    SCOPED_TRACE(std::to_string(pack) + "/" + std::to_string(index));
    // Calls the builder directly, because the ParamText helper would write a value into the host's
    // records for the pair 1/0. The first pass also proves that "old text" is cleared, not left
    // standing.
    toran::presentation::BuildParamText(*host.get(), pack, index, formats, out);
    EXPECT_EQ(out, "");
  }
}

TEST_F(ParamTextRules, UnconvertibleTimeGivesAnEmptyTimeAndDate) {
  formats.convertible = false;
  // The prefix stays, but the two spaces and the year mark go together with the time and date.
  // GetParamString has no prefix, so its whole text is empty.
  EXPECT_EQ(ParamText(toran::device::piTime, std::numeric_limits<double>::quiet_NaN()),
            expected::kTimePrefix);
  EXPECT_EQ(StringText(0, toran::device::piTime, 1e300), "");
}

TEST_F(ParamTextRules, GetParamStringTexts) {
  struct Case {
    const char* name;
    int pack, index;
    double v;
    std::string text;
  };
  // A pack or index outside the device falls back to the plain number here, where GetParam gives
  // an empty text: 1.0 for a check reads as present in pack 0 but as "1,00" in pack 1. Commands
  // match exactly, so 1.5 is unknown, while outputs and checks again treat any value but 0 as on
  // or present.
  const Case cases[] = {
      {"time without the word", 0, toran::device::piTime, 0.5,
       "T0.500000  D0.500000"s + expected::kYearMark},
      {"fault", 0, toran::device::piFault, 3.0, expected::kTampered},
      {"fault none", 0, toran::device::piFault, -1.0, expected::kNoErrors},
      {"mode", 0, toran::device::piMode, 0.0, expected::kAutonomous},
      {"output off", 0, toran::device::piOut1, 0.0, expected::kOff},
      {"output on", 0, toran::device::piOut3, -1.0, expected::kOn},
      {"check absent", 0, toran::device::piInA, 0.0, expected::kAbsent},
      {"check present", 0, toran::device::piOutC2, 0.5, expected::kPresent},
      {"failures", 0, toran::device::piLinkFailures, 3.0, "3,00"},
      {"command not changed", 0, toran::device::piSetMode, -1.0, expected::kNotChanged},
      {"command autonomous", 0, toran::device::piSetMode, 3.0, expected::kSetAutonomous},
      {"command 1.5", 0, toran::device::piSetMode, 1.5, expected::kUnknownCommand},
      {"command 4", 0, toran::device::piSetMode, 4.0, expected::kUnknownCommand},
      {"switch off", 0, toran::device::piSetOut1, 0.0, expected::kSwitchOff},
      {"switch on", 0, toran::device::piSetOut3, 1.0, expected::kSwitchOn},
      {"tamper", 0, toran::device::piTamper, 1.0, "1,00"},
      {"index 24", 0, 24, -2.5, "-2,50"},
      {"negative index", 0, -1, 7.0, "7,00"},
      {"pack 1, index of a check", 1, toran::device::piInA, 1.0, "1,00"},
      {"pack -1, index of the time", -1, toran::device::piTime, 0.0, "0,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StringText(c.pack, c.index, c.v), c.text);
  }
}

}  // namespace
