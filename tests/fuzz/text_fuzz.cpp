// Fuzz target of the parameter texts: GetParam's text of a record and GetParamString's text of
// a value, for any pack, index, value, caption and regional formats. The formats come in as the
// texts take them, through the formats interface: a long time and a short date that spell out
// the bits of the value they were asked about (or cannot convert it), and a decimal separator
// of any length. An oracle restates the texts' tables plainly, with the Windows-1251 texts
// written out byte by byte and the number text from the C library's "%0.2f".
//
// Input, a header of 13 bytes and then the caption's bytes (up to 255):
//   [0] bit 0: GetParamString, else GetParam   [1] pack   [2] index   [3] value: from a table,
//   or from [4..11] as the double's bits   [12] bit 0: the long time converts, bit 1: the short
//   date converts, bits 2-4: the decimal separator
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "presentation/param_text_rules.h"
#include "tests/common/expected_texts.h"
#include "tests/common/host_object.h"
#include "tests/fuzz/fuzz_require.h"
#include "tests/fuzz/oracle/params.h"

namespace {

using namespace oracle;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kValues[] = {0.0,     -0.0,     1.0,   -1.0,   2.0,        3.0,   4.0,      5.0,
                              6.0,     0.5,      1.5,   2.5,    1.0000001,  kNaN,  -kNaN,    kInf,
                              -kInf,   4.9e-324, 1e300, -1e300, 0.125,      0.005, 2.675,    1e22,
                              45000.5, -0.001,   0.375, 1e-5,   123456.785, -0.5,  0.0049999};
constexpr int kPacks[] = {
    1, -1, 2, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 255};
constexpr int kOddIndices[] = {
    -1000, 100, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 25, -2, 24, -1};
const char* const kSeparators[] = {",", ".", "", "\xA0", "::", " sep ", "'", ","};

std::string Bits(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

// Formats that name the value they were asked about, so that a text built from the wrong value
// shows; an empty text is a value the platform cannot convert.
class SpellingFormats final : public toran::presentation::TextFormats {
 public:
  SpellingFormats(bool time_converts, bool date_converts, std::string separator)
      : time_converts_(time_converts), date_converts_(date_converts), separator_(separator) {}
  std::string LongTime(toran::DateTime v) const override {
    return time_converts_ ? "T" + Bits(v) : "";
  }
  std::string ShortDate(toran::DateTime v) const override {
    return date_converts_ ? "D" + Bits(v) : "";
  }
  std::string DecimalSeparator() const override { return separator_; }

  bool time_converts_, date_converts_;
  std::string separator_;
};

// The time-and-date text: the long time, two spaces, the short date and "г."; empty when the
// platform cannot convert the value.
std::string DateTimeText(double v, const SpellingFormats& f) {
  if (!f.time_converts_ || !f.date_converts_) return "";
  return f.LongTime(v) + "  " + f.ShortDate(v) + expected::kYearMark;
}

// "%0.2f" with the user's separator. A zero is not negative, so it has no minus sign; a NaN
// has no sign that means anything.
std::string NumberText(double v, const std::string& separator) {
  if (std::isnan(v)) return "nan";
  if (v == 0.0) v = 0.0;
  char text[400];
  std::snprintf(text, sizeof text, "%0.2f", v);
  std::string s = text;
  const std::size_t point = s.find('.');
  if (point != std::string::npos) s.replace(point, 1, separator);
  return s;
}

std::string FaultText(double v) {
  if (v == 0.0 || v == -1.0) return expected::kNoErrors;
  if (v == 1.0) return expected::kNoLink;
  if (v == 2.0) return expected::kPlanError;
  if (v == 3.0) return expected::kTampered;
  if (v == 4.0) return expected::kMeterError;
  if (v == 5.0) return expected::kPowerError;
  return expected::kUnknownError;
}

std::string ModeText(double v) {
  if (v == 0.0) return expected::kAutonomous;
  if (v == 1.0) return expected::kCoordinated;
  if (v == 2.0) return expected::kDispatcher;
  if (v == 3.0) return expected::kIndependent;
  return expected::kUnknownMode;
}

std::string CommandText(double v) {
  if (v == -1.0) return expected::kNotChanged;
  if (v == 0.0) return expected::kSetLocal;
  if (v == 1.0) return expected::kSetCoordinated;
  if (v == 2.0) return expected::kSetDispatcher;
  if (v == 3.0) return expected::kSetAutonomous;
  return expected::kUnknownCommand;
}

std::string ParamText(int pack, int index, double v, const std::string& caption,
                      const SpellingFormats& f) {
  constexpr const char* kOutputOff[] = {expected::kOut1Off, expected::kOut2Off, expected::kOut3Off};
  constexpr const char* kOutputOn[] = {expected::kOut1On, expected::kOut2On, expected::kOut3On};
  if (pack != 0 || index < 0 || index > 23) return "";
  if (index == piTime) return expected::kTimePrefix + DateTimeText(v, f);
  if (index == piFault) return FaultText(v);
  if (index == piMode) return ModeText(v);
  if (index <= piOut3) return v == 0.0 ? kOutputOff[index - piOut1] : kOutputOn[index - piOut1];
  if (index <= piOutC2)
    return caption + (v == 0.0 ? expected::kCheckAbsent : expected::kCheckPresent);
  return caption + ": ";
}

std::string ParamStringText(int pack, int index, double v, const SpellingFormats& f) {
  if (pack != 0) return NumberText(v, f.separator_);
  if (index == piTime) return DateTimeText(v, f);
  if (index == piFault) return FaultText(v);
  if (index == piMode) return ModeText(v);
  if (index >= piOut1 && index <= piOut3) return v == 0.0 ? expected::kOff : expected::kOn;
  if (index >= piInA && index <= piOutC2) return v == 0.0 ? expected::kAbsent : expected::kPresent;
  if (index == piSetMode) return CommandText(v);
  if (index >= piSetOut1 && index <= piSetOut3)
    return v == 0.0 ? expected::kSwitchOff : expected::kSwitchOn;
  return NumberText(v, f.separator_);  // the failure count, the tamper, any other index
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 13;
  if (size < kHeader) return 0;
  const bool of_value = (data[0] & 1) != 0;
  const int pack = data[1] < 192 ? 0 : kPacks[data[1] % 6];
  const int index = data[2] < 234 ? data[2] % 26 - 1 : kOddIndices[data[2] % 8];
  double v = kValues[data[3] % (sizeof kValues / sizeof kValues[0])];
  if (data[3] >= 248) std::memcpy(&v, data + 4, sizeof v);
  const SpellingFormats formats((data[12] & 1) != 0, (data[12] & 2) != 0,
                                kSeparators[data[12] >> 2 & 7]);
  const std::string caption(data + kHeader, data + std::min<std::size_t>(size, kHeader + 255));

  std::string text = "the previous text";
  if (of_value) {
    toran::presentation::BuildParamStringText(pack, index, v, formats, text);
    Require(text == ParamStringText(pack, index, v, formats));
    return 0;
  }
  // Every record holds a caption and a value of its own, so that reading the wrong one shows.
  fixture::HostObject host;
  for (int p = 0; p < kParamCount; ++p) {
    host.SetCaption(p, "record " + std::to_string(p));
    host.SetValue(p, 7.0 + p);
  }
  if (index >= 0 && index < kParamCount) {
    host.SetCaption(index, caption);
    host.SetValue(index, v);
  }
  const auto before = host.Take();
  toran::presentation::BuildParamText(*host.get(), pack, index, formats, text);
  Require(text == ParamText(pack, index, v, caption, formats));
  Require(host.ChangedFields(before).empty());
  return 0;
}
