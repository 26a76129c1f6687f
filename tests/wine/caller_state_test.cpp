// The exports through the real DLL from a host thread in any floating-point state: a VCL host's
// unmasked exceptions, other rounding modes, 24-bit x87 precision. One table of caller states
// crossed with one of hostile values (NaN, infinities, a denormal, huge numbers) put one at a
// time into every double the exports read. For each pair no exception is raised, the result and
// every byte of the record are those of the same call under the default state, and the caller
// gets back exactly its own control words with no x87 exception flag pending.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "device/catalogue.h"
#include "platform/win32/unique_handle.h"
#include "tests/common/host_object.h"
#include "tests/wine/caller_fp_state.h"
#include "tests/wine/plugin_library.h"

namespace {

using fixture::HostObject;
using wine_host::CallerState;
using wine_host::FpAfter;
using wine_host::FpExceptionCounter;
using wine_host::FpState;
using wine_host::PluginLibrary;
using wine_host::RunUnder;
using wine_host::Word;

struct HostileValue {
  const char* name;
  double value;
};
const HostileValue kHostileValues[] = {
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"-NaN", -std::numeric_limits<double>::quiet_NaN()},
    {"signalling NaN", std::numeric_limits<double>::signaling_NaN()},
    {"+inf", std::numeric_limits<double>::infinity()},
    {"-inf", -std::numeric_limits<double>::infinity()},
    {"denormal", std::numeric_limits<double>::denorm_min()},
    {"1e300", 1e300},
    {"-1e300", -1e300},
};

// Where a hostile value goes: a parameter's Value or Setting, the pack's LastExchange or
// PollPeriod, the external command's Value.
struct Field {
  std::string name;
  void (*put)(HostObject&, int, double);
  int index;
};
std::vector<Field> AllFields() {
  std::vector<Field> fields;
  for (int i = 0; i < fixture::kParams; ++i) {
    fields.push_back({std::string(fixture::kParamNames[i]) + ".Value",
                      [](HostObject& h, int n, double v) { h.SetValue(n, v); }, i});
    fields.push_back({std::string(fixture::kParamNames[i]) + ".Setting",
                      [](HostObject& h, int n, double v) { h.SetSetting(n, v); }, i});
  }
  fields.push_back({"LastExchange", [](HostObject& h, int, double v) { h.SetLastExchange(v); }, 0});
  fields.push_back({"PollPeriod", [](HostObject& h, int, double v) { h.SetPollPeriod(v); }, 0});
  fields.push_back(
      {"external command", [](HostObject& h, int, double v) { h.SetExtCommand(v); }, 0});
  return fields;
}

std::wstring TempFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, path);
  return std::wstring(path, n);
}

// A schedule file in which record 0 (state 124: all on) applies all year.
const std::vector<std::uint8_t> kAllOnFile = {0x07, 0, 0, 0, 0, 0x7C, 0x00, 0, 0, 0, 0};

// A sound record: a cabinet due for a request, with a reported state and normal checks; in
// coordinated mode with a schedule file, or in dispatcher mode.
void SoundRecord(HostObject& host, bool coordinated, const std::string& schedule_path) {
  host.SetName("Cabinet");
  host.SetNumber(5);
  host.SetAddress("12");
  host.SetPollPeriod(1.0 / 1440);
  host.SetLastExchange(0.0);
  host.SetExchangeEnabled(255);
  host.SetModeColor(0x00FF00);
  host.SetOutputColor(0);
  host.SetValue(toran::device::piTime, 46013.75);
  for (int i = toran::device::piFault; i <= toran::device::piTamper; ++i) {
    host.SetValue(i, 0.0);
    host.SetSetting(i, 0.0);
    host.SetAlarm(i, 0);
  }
  host.SetValue(toran::device::piMode, coordinated ? 1.0 : 2.0);
  host.SetSetting(toran::device::piLinkFailures, 3.0);
  host.SetValue(toran::device::piSetMode, coordinated ? 1.0 : 2.0);
  host.SetValue(toran::device::piSetOut1, 1.0);
  host.SetValue(toran::device::piSetOut3, 1.0);
  host.SetSetting(toran::device::piTamper, 1.0);
  host.SetScheduleFile(coordinated ? schedule_path : "");
}

// A reply of a cabinet in dispatcher mode with outputs 1 and 3 on, one check and the door
// reported.
const std::vector<std::uint8_t> kReply = {19,   0,    0, 0, 0,    0x22, 0x40, 0x42, 0x0F, 0x00,
                                          0x1A, 0xA2, 3, 0, 0x10, 0x01, 0,    0,    1,    0};

// A 200 x 50 map of a pattern with no white in it.
class Map {
 public:
  Map() : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS,
                                   reinterpret_cast<void**>(&bits_), nullptr, 0));
    selected_.emplace(dc_.get(), bitmap_.get());
  }

  HDC dc() const { return dc_.get(); }
  void Paint() {
    for (int i = 0; i < kWidth * kHeight; ++i) bits_[i] = 0x203040u + static_cast<unsigned>(i % 97);
  }
  std::vector<std::uint32_t> Pixels() const {
    GdiFlush();
    return std::vector<std::uint32_t>(bits_, bits_ + kWidth * kHeight);
  }

 private:
  static constexpr int kWidth = 200, kHeight = 50;
  // in this order: the bitmap is selected out before it is deleted, and both before the DC
  toran::platform::UniqueDc dc_;
  toran::platform::UniqueBitmap bitmap_;
  std::optional<toran::platform::SelectedObject> selected_;
  std::uint32_t* bits_ = nullptr;
};

// What every per-object export did to one record, and the state each call left behind.
struct Outcome {
  std::uint32_t out_result = 0, last_error = 0, in_result = 0;
  std::vector<std::uint8_t> frame;
  HostObject::Snapshot after_out, after_in;
  std::string texts;
  std::vector<std::uint32_t> pixels;
  std::vector<FpAfter> states;
};

// A date-time stamped from the clock ("now") may differ by the time between two runs; so may the
// seconds of the frame's clock. Everything else must be equal byte for byte.
constexpr double kStampTolerance = 5.0 / 86400;
constexpr int kLastExchange = fixture::off::LastExchange;

double DoubleAt(const std::vector<std::uint8_t>& bytes, int at) {
  double v;
  std::memcpy(&v, &bytes[at], sizeof v);
  return v;
}

// The offset of the first byte that differs, or -1.
int FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return static_cast<int>(i);
  return a.size() == b.size() ? -1 : static_cast<int>(std::min(a.size(), b.size()));
}

void ExpectSameRecord(HostObject::Snapshot expected, HostObject::Snapshot actual) {
  const double e = DoubleAt(expected.pack, kLastExchange), a = DoubleAt(actual.pack, kLastExchange);
  if (e > 40000 && std::fabs(e - a) < kStampTolerance)
    std::memcpy(&actual.pack[kLastExchange], &expected.pack[kLastExchange], 8);
  // the records' pointers to each other differ from copy to copy
  for (auto* s : {&expected, &actual}) {
    std::memset(&s->object[fixture::off::Packs], 0, 4);
    std::memset(&s->object[fixture::off::ExtParams], 0, 4);
    std::memset(&s->pack[fixture::off::Params], 0, 4);
  }
  EXPECT_EQ(FirstDifference(expected.object, actual.object), -1) << "object";
  EXPECT_EQ(FirstDifference(expected.pack, actual.pack), -1) << "pack";
  EXPECT_EQ(FirstDifference(expected.params, actual.params), -1) << "params";
  EXPECT_EQ(FirstDifference(expected.ext, actual.ext), -1) << "external parameter";
}

void ExpectSameFrame(const std::vector<std::uint8_t>& expected, std::vector<std::uint8_t> actual) {
  EXPECT_EQ(expected.empty(), actual.empty()) << "a frame only one of the two built";
  // address "12": the seconds left of the year lie at bytes 8 to 11
  if (expected.size() == 15 && actual.size() == 15) {
    std::uint32_t e, a;
    std::memcpy(&e, &expected[8], 4);
    std::memcpy(&a, &actual[8], 4);
    if (e - a <= 5 || a - e <= 5) std::memcpy(&actual[8], &expected[8], 4);
  }
  EXPECT_EQ(FirstDifference(expected, actual), -1) << "frame";
}

class CallerStates : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dll.loaded()) << "toran_01_razid.dll not found";
    const toran::platform::UniqueFile file(CreateFileW(schedule_.c_str(), GENERIC_WRITE, 0,
                                                       nullptr, CREATE_ALWAYS,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    WriteFile(file.get(), kAllOnFile.data(), static_cast<DWORD>(kAllOnFile.size()), &written,
              nullptr);
  }
  void TearDown() override { DeleteFileW(schedule_.c_str()); }

  // Each export on a fresh copy of the record, under the caller state.
  Outcome RunAll(const FpState& caller, bool coordinated, const Field& field, double value) {
    Outcome o;
    auto fresh = [&](HostObject& host) {
      SoundRecord(host, coordinated, SchedulePath());
      field.put(host, field.index, value);
    };
    {
      HostObject host;
      fresh(host);
      std::vector<std::uint8_t> buffer(300, 0xCC);
      std::uint8_t* address = buffer.data();
      std::int32_t length = 0;
      const std::vector<std::uint32_t> words = {Word(host.get()), Word(&address), Word(&length)};
      wine_host::CallOutcome r;
      DWORD error = 0;
      o.states.push_back(RunUnder(caller, [&] {
        SetLastError(12345);
        r = dll.Call("ConvertToOut", words);
        error = GetLastError();
      }));
      o.out_result = r.eax;
      o.last_error = error;
      if (static_cast<std::int32_t>(r.eax) == -1 && length > 0 && length <= 300)
        o.frame.assign(buffer.begin(), buffer.begin() + length);
      o.after_out = host.Take();
    }
    {
      HostObject host;
      fresh(host);
      const std::vector<std::uint32_t> words = {Word(host.get()), Word(kReply.data()),
                                                Word(static_cast<std::int32_t>(kReply.size()))};
      wine_host::CallOutcome r;
      o.states.push_back(RunUnder(caller, [&] { r = dll.Call("ConvertToIn", words); }));
      o.in_result = r.eax & 0xFF;
      o.after_in = host.Take();
    }
    {
      HostObject host;
      fresh(host);
      for (int i = 0; i < fixture::kParams; ++i) {
        const std::vector<std::uint32_t> words = {Word(host.get()), Word(0), Word(i)};
        wine_host::CallOutcome r;
        o.states.push_back(RunUnder(caller, [&] { r = dll.Call("GetParam", words); }));
        o.texts += reinterpret_cast<const char*>(r.eax);
        o.texts += '\n';
      }
    }
    {
      HostObject host;
      fresh(host);
      map_.Paint();
      const std::vector<std::uint32_t> words = {Word(host.get()), Word(map_.dc()), Word(0), Word(0),
                                                Word(0)};
      o.states.push_back(RunUnder(caller, [&] { dll.Call("GetPicture", words); }));
      o.pixels = map_.Pixels();
    }
    return o;
  }

  std::string SchedulePath() const { return std::string(schedule_.begin(), schedule_.end()); }

  PluginLibrary dll;
  FpExceptionCounter counter;
  Map map_;
  const std::wstring schedule_ = TempFolder() + L"toran_caller_state_schedule.bin";
};

void ExpectCallerStateKept(const std::vector<FpAfter>& states) {
  for (const FpAfter& after : states) {
    EXPECT_EQ(after.state.x87_control, after.caller.x87_control);
    EXPECT_EQ(after.state.mxcsr, after.caller.mxcsr);
    EXPECT_EQ(after.x87_flags, 0) << "an x87 exception left pending";
  }
}

TEST_F(CallerStates, PerObjectExportsGiveTheDefaultResultsAndKeepTheCallersState) {
  for (const bool coordinated : {false, true}) {
    SCOPED_TRACE(coordinated ? "coordinated with a schedule file" : "dispatcher");
    for (const Field& field : AllFields()) {
      for (const HostileValue& hostile : kHostileValues) {
        SCOPED_TRACE(field.name + " = " + hostile.name);
        const Outcome expected = RunAll(wine_host::kDefaultFp, coordinated, field, hostile.value);
        for (const CallerState& caller : wine_host::kCallerStates) {
          SCOPED_TRACE(caller.name);
          FpExceptionCounter::Reset();
          const Outcome o = RunAll(caller.state, coordinated, field, hostile.value);
          ASSERT_EQ(FpExceptionCounter::Count(), 0) << "a floating-point exception was raised";
          ExpectCallerStateKept(o.states);
          EXPECT_EQ(o.out_result, expected.out_result);
          EXPECT_EQ(o.last_error, expected.last_error);
          ExpectSameFrame(expected.frame, o.frame);
          ExpectSameRecord(expected.after_out, o.after_out);
          EXPECT_EQ(o.in_result, expected.in_result);
          ExpectSameRecord(expected.after_in, o.after_in);
          EXPECT_EQ(o.texts, expected.texts);
          EXPECT_TRUE(o.pixels == expected.pixels) << "the tile differs";
          if (HasFailure()) return;  // one failing pair tells enough
        }
      }
    }
  }
}

// The rounding of the decoded clock is the plug-in's own: the same reply gives the same piTime
// under every caller state, over many clock readings of a whole year.
TEST_F(CallerStates, DecodedClockIndependentOfTheCallersRounding) {
  std::vector<std::uint8_t> reply = kReply;
  for (std::uint32_t seconds_left = 1; seconds_left < 31622400u; seconds_left += 44293) {
    std::memcpy(&reply[6], &seconds_left, 4);
    const std::vector<std::uint32_t> words_for = {0, Word(reply.data()), Word(20)};
    double expected = 0;
    for (const CallerState& caller : wine_host::kCallerStates) {
      HostObject host;
      host.SetValue(toran::device::piSetMode, 2.0);
      std::vector<std::uint32_t> words = words_for;
      words[0] = Word(host.get());
      const FpAfter after = RunUnder(caller.state, [&] { dll.Call("ConvertToIn", words); });
      EXPECT_EQ(after.state, after.caller);
      const double t = host.Value(toran::device::piTime);
      if (&caller == &wine_host::kCallerStates[0]) expected = t;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(t), std::bit_cast<std::uint64_t>(expected))
          << caller.name << " at " << seconds_left;
    }
  }
  EXPECT_EQ(FpExceptionCounter::Count(), 0);
}

// The text of a host-given value and the description exports under every caller state.
TEST_F(CallerStates, TextAndDescriptionExports) {
  for (const HostileValue& hostile : kHostileValues) {
    for (int index = -1; index <= fixture::kParams; ++index) {
      std::vector<std::uint32_t> words = {Word(0), Word(index)};
      for (std::uint32_t w : wine_host::DoubleWords(hostile.value)) words.push_back(w);
      std::string expected;
      for (const CallerState& caller : wine_host::kCallerStates) {
        SCOPED_TRACE(std::string(caller.name) + ", " + hostile.name + ", index " +
                     std::to_string(index));
        wine_host::CallOutcome r;
        const FpAfter after =
            RunUnder(caller.state, [&] { r = dll.Call("GetParamString", words); });
        ExpectCallerStateKept({after});
        const std::string text = reinterpret_cast<const char*>(r.eax);
        if (&caller == &wine_host::kCallerStates[0]) expected = text;
        EXPECT_EQ(text, expected);
      }
    }
  }
  const char* kDescriptionCalls[][2] = {{"GetDescription", ""},          {"GetPackCount", ""},
                                        {"GetPackDescription", "0"},     {"GetExtParamCount", ""},
                                        {"GetExtParamDescription", "0"}, {"GetParamCount", "0"},
                                        {"GetParamDescription", "00"},   {"isParamVisible", "00"}};
  for (const auto& call : kDescriptionCalls) {
    const std::vector<std::uint32_t> words(std::strlen(call[1]), 0);
    for (const CallerState& caller : wine_host::kCallerStates) {
      SCOPED_TRACE(std::string(call[0]) + ", " + caller.name);
      const FpAfter after = RunUnder(caller.state, [&] { dll.Call(call[0], words); });
      ExpectCallerStateKept({after});
    }
  }
  EXPECT_EQ(FpExceptionCounter::Count(), 0);
}

}  // namespace
