// The export files built natively (dll/, toran_exports) through the host's plug-in table, as the
// gateway calls them: a request built, a reply taken, its texts, the thread's last error as
// errno, and the caller's floating-point environment given back.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "device/catalogue.h"
#include "exchange/request_frame.h"
#include "host/plugin_table.h"
#include "tests/common/expected_texts.h"
#include "tests/common/host_object.h"

namespace {

using toran::host::LinkedPluginTable;
using toran::host::PluginTable;

// The reply of 15 June 2025 12:00 to object 5: dispatcher mode, outputs 1 0 1, fault code 256.
const std::vector<std::uint8_t> kReply = {0x13, 0x00, 0x05, 0x00, 0x00, 0x22, 0x40,
                                          0x03, 0x07, 0x01, 0x19, 0xA2, 0x00, 0x01,
                                          0x1F, 0x0F, 0x00, 0x00, 0x01, 0x01};

// An object whose first request is due: address "05", number 5, commanded dispatcher 1 0 1.
void LayOut(fixture::HostObject& o) {
  o.SetNumber(5);
  o.SetAddress("05");
  o.SetLastExchange(0.0);
  o.SetPollPeriod(60.0 / 86400.0);
  for (int i = 0; i < fixture::kParams; ++i) o.SetValue(i, -1.0), o.SetAlarm(i, 0);
  o.SetValue(toran::device::piFault, 0.0);
  o.SetValue(toran::device::piLinkFailures, 0.0);
  o.SetSetting(toran::device::piLinkFailures, 3.0);
  for (int i = toran::device::piInA; i <= toran::device::piOutC2; ++i) o.SetSetting(i, 0.0);
  o.SetSetting(toran::device::piTamper, 0.0);
  o.SetValue(toran::device::piSetMode, 2.0);
  o.SetValue(toran::device::piSetOut1, 1.0);
  o.SetValue(toran::device::piSetOut2, 0.0);
  o.SetValue(toran::device::piSetOut3, 1.0);
  o.SetScheduleFile("");
  o.SetExchangeEnabled(255);
}

TEST(NativeExports, TheTableHoldsTheExportsButTheWindowOnes) {
  const PluginTable t = LinkedPluginTable();
  EXPECT_NE(t.GetDescription, nullptr);
  EXPECT_NE(t.GetPackCount, nullptr);
  EXPECT_NE(t.GetPackDescription, nullptr);
  EXPECT_NE(t.GetExtParamCount, nullptr);
  EXPECT_NE(t.GetExtParamDescription, nullptr);
  EXPECT_NE(t.GetParamCount, nullptr);
  EXPECT_NE(t.GetParamDescription, nullptr);
  EXPECT_NE(t.isParamVisible, nullptr);
  EXPECT_NE(t.ConvertToOut, nullptr);
  EXPECT_NE(t.ConvertToIn, nullptr);
  EXPECT_NE(t.GetParam, nullptr);
  EXPECT_NE(t.GetParamString, nullptr);
  EXPECT_EQ(t.GetPicture, nullptr);
  EXPECT_EQ(t.ShowModalForm, nullptr);
  EXPECT_EQ(t.GetParamCount(0), 24);
  EXPECT_EQ(t.isParamVisible(0, 23), -1);
}

TEST(NativeExports, RequestReplyAndTextsThroughTheTable) {
  const PluginTable t = LinkedPluginTable();
  fixture::HostObject o;
  LayOut(o);

  std::uint8_t buffer[256] = {};  // the host's buffer, which the export fills
  std::uint8_t* frame = buffer;
  std::int32_t length = 0;
  errno = EBADF;  // a quiet or sending call clears the thread's last error
  ASSERT_EQ(t.ConvertToOut(o.get(), &frame, &length), -1);
  EXPECT_EQ(errno, 0);
  ASSERT_EQ(frame, buffer);
  ASSERT_EQ(length, 15);  // 13 bytes and the two of the address
  const toran::exchange::ParsedRequest parsed =
      toran::exchange::ParseRequest({frame, static_cast<std::size_t>(length)});
  ASSERT_TRUE(parsed.request.has_value());
  EXPECT_EQ(parsed.request->address, "05");
  EXPECT_EQ(parsed.request->number, 5);
  EXPECT_EQ(parsed.request->Mode(), 2);
  EXPECT_TRUE(parsed.request->Output(0));
  EXPECT_FALSE(parsed.request->Output(1));
  EXPECT_TRUE(parsed.request->Output(2));
  EXPECT_EQ(o.Value(toran::device::piLinkFailures), 1.0);

  // Offered again at once: nothing is due, nothing sent, the last error cleared again.
  errno = EBADF;
  EXPECT_EQ(t.ConvertToOut(o.get(), &frame, &length), 0);
  EXPECT_EQ(errno, 0);

  EXPECT_EQ(t.ConvertToIn(o.get(), kReply.data(), static_cast<std::int32_t>(kReply.size())), 255);
  EXPECT_EQ(o.Value(toran::device::piLinkFailures), 0.0);
  EXPECT_EQ(o.Value(toran::device::piMode), 2.0);
  EXPECT_EQ(o.Value(toran::device::piOut1), 1.0);
  EXPECT_EQ(o.Value(toran::device::piOut2), 0.0);
  EXPECT_EQ(o.Value(toran::device::piOut3), 1.0);
  EXPECT_EQ(o.Value(toran::device::piFault), 256.0);
  EXPECT_EQ(o.Alarm(toran::device::piFault), 1);
  EXPECT_EQ(std::string(t.GetParamString(0, toran::device::piFault, 0.0)), expected::kNoErrors);
  EXPECT_EQ(std::string(t.GetParamString(0, toran::device::piMode, 2.0)), expected::kDispatcher);
  const std::string mode_text = t.GetParam(o.get(), 0, toran::device::piMode);
  EXPECT_NE(mode_text.find(expected::kDispatcher), std::string::npos) << mode_text;

  // A reply cut short is refused and only clears the failure count.
  o.SetValue(toran::device::piLinkFailures, 2.0);
  EXPECT_EQ(t.ConvertToIn(o.get(), kReply.data(), 12), 0);
  EXPECT_EQ(o.Value(toran::device::piLinkFailures), 0.0);
  EXPECT_EQ(t.ConvertToIn(nullptr, kReply.data(), 20), 0);
  EXPECT_EQ(t.ConvertToOut(nullptr, &frame, &length), 0);
}

// The caller's environment: rounding, pending flags and unmasked traps come back exactly, and a
// NaN in a record raises no trap inside the exports.
TEST(NativeExports, TheCallersFloatingPointEnvironmentIsGivenBack) {
  const PluginTable t = LinkedPluginTable();
  struct Case {
    const char* name;
    int rounding;
    int flags_before;
    int traps;
    bool by_arithmetic = false;  // the pending flag raised by SSE arithmetic, not feraiseexcept
  } cases[] = {
      {"default", FE_TONEAREST, 0, 0},
      // The caller's modes are the default ones and only its SSE work left a flag pending.
      {"default, inexact pending from arithmetic", FE_TONEAREST, FE_INEXACT, 0, true},
      {"rounding down, inexact pending", FE_DOWNWARD, FE_INEXACT, 0},
      {"toward zero, invalid and overflow unmasked", FE_TOWARDZERO, 0, FE_INVALID | FE_OVERFLOW},
      // A flag may be pending only while its exception is masked: an unmasked one would trap
      // at the caller's own next instruction.
      {"upward, inexact pending, divide-by-zero unmasked", FE_UPWARD, FE_INEXACT, FE_DIVBYZERO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::HostObject o;
    LayOut(o);
    o.SetValue(toran::device::piSetOut2, std::nan(""));
    o.SetSetting(toran::device::piLinkFailures, std::nan(""));
    std::fenv_t saved;
    std::fegetenv(&saved);
    std::fesetround(c.rounding);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (c.by_arithmetic) {
      volatile double one = 1.0, three = 3.0;
      volatile double third = one / three;
      (void)third;
    } else if (c.flags_before != 0) {
      std::feraiseexcept(c.flags_before);
    }
    if (c.traps != 0) feenableexcept(c.traps);

    std::uint8_t buffer[256] = {};
    std::uint8_t* frame = buffer;
    std::int32_t length = 0;
    const std::int32_t sent = t.ConvertToOut(o.get(), &frame, &length);
    const std::uint8_t taken =
        t.ConvertToIn(o.get(), kReply.data(), static_cast<std::int32_t>(kReply.size()));
    const char* text = t.GetParam(o.get(), 0, toran::device::piSetOut2);

    const int traps_after = fegetexcept();
    const int round_after = std::fegetround();
    const int flags_after = std::fetestexcept(FE_ALL_EXCEPT);
    std::fesetenv(&saved);
    EXPECT_EQ(sent, -1);
    EXPECT_EQ(taken, 255);
    EXPECT_EQ(round_after, c.rounding);
    EXPECT_EQ(flags_after, c.flags_before);
    EXPECT_EQ(traps_after, c.traps);
    EXPECT_NE(text, nullptr);
  }
}

}  // namespace
