// Reply decoding against records laid out by the host's byte offsets: which replies are taken,
// what each field decodes to, and that a call writes exactly the fields it owns.
#include "exchange/reply.h"

#include <gtest/gtest.h>

#include <cmath>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "device/catalogue.h"
#include "host_interface/date_time.h"
#include "tests/common/host_object.h"

namespace {

using namespace std::chrono;
using namespace toran;
using namespace toran::device;
using exchange::DecodeReply;
using exchange::ReplyVerdict;
using fixture::HostObject;

using Fields = std::set<std::string>;

// Uses sys_days purely as a day count: no time zone is applied, so the hour given is the hour the
// decoder sees.
exchange::LocalTime Local(year_month_day day, int h = 0) {
  return sys_days{day} + hours{h};
}
// A fixed clock makes the expected LastExchange exact. It lies after February in a common year, so
// by default the decoder takes one day off the device's count.
const exchange::LocalTime kNow = Local(2025y / 6 / 15, 12);

// A ReplyFrame of 20 bytes; bytes 0 to 4 and 16 to 17 hold junk the decoder must pass over.
struct Reply {
  // Seconds left of a 366-day year: 366 * 86400 = 31622400. With 166 days gone, counting a 29
  // February, the date is 15 June, matching kNow.
  std::uint32_t seconds_left = 31622400 - 166 * 86400;
  // Counted from the year 2000: 25 is 2025, and 255 is 2255.
  std::uint8_t year_offset = 25;
  // The low four bits are the mode, here 2. Bit 7 is output 1, bit 6 output 2 and bit 5 output 3,
  // so 0x82 is mode 2 with output 1 on. Bit 4 is not read.
  std::uint8_t mode_outputs = 0x02;
  // Low byte first: bytes 00 01 make 256.
  std::uint8_t fault_low = 0, fault_high = 0;
  // checks_ab holds the four A checks in bits 0 to 3 and the four B checks in bits 4 to 7;
  // checks_c holds the C checks in its low four bits.
  std::uint8_t checks_ab = 0, checks_c = 0;
  // Only bit 0 is the contact: 0xFE counts as clear.
  std::uint8_t tamper_flags = 0;
  // Tested as a whole byte, so 0x80 asks for a repoll just as 1 does.
  std::uint8_t repoll = 0;

  // Lays the fields out at the offsets the decoder reads. The position of each entry is its
  // offset, so adding or dropping one shifts all that follow and breaks the 20-byte length.
  std::vector<std::uint8_t> Bytes() const {
    return {0xDE,
            0xAD,
            0xBE,
            0xEF,
            0x55,
            0x22,
            static_cast<std::uint8_t>(seconds_left),
            static_cast<std::uint8_t>(seconds_left >> 8),
            static_cast<std::uint8_t>(seconds_left >> 16),
            static_cast<std::uint8_t>(seconds_left >> 24),
            year_offset,
            mode_outputs,
            fault_low,
            fault_high,
            checks_ab,
            checks_c,
            0x77,
            0x88,
            tamper_flags,
            repoll};
  }
};

// Passes the vector's true size as the count. Tests that need a count or pointer at odds with the
// buffer call DecodeReply themselves.
ReplyVerdict Decode(HostObject& host, const std::vector<std::uint8_t>& bytes,
                    exchange::LocalTime now = kNow) {
  return DecodeReply(*host.get(), bytes.data(), static_cast<std::int32_t>(bytes.size()), now);
}

// Every refusal clears the failure count and writes nothing else. The short replies sit in
// buffers of exactly their size, so a read past the count shows under AddressSanitizer.
TEST(Reply, RefusedRepliesWriteOnlyTheFailureCount) {
  const std::vector<std::uint8_t> good = Reply{}.Bytes();
  // Keeps the full 20 bytes, so the marker is the only reason left for refusing it.
  std::vector<std::uint8_t> no_marker = good;
  no_marker[5] = 0x21;
  struct Row {
    const char* name;
    double set_mode;
    std::vector<std::uint8_t> bytes;
    // Kept apart from the buffer's size, because the rows with count 0 and -20 offer a good frame
    // that only the count rules out.
    std::int32_t count;
    ReplyVerdict verdict;
  } rows[] = {
      {"count 0", 2.0, good, 0, ReplyVerdict::NoBytes},
      {"negative count", 2.0, good, -20, ReplyVerdict::NoBytes},
      {"independent mode, good frame", 3.0, good, 20, ReplyVerdict::IndependentMode},
      {"byte 5 is not the marker", 2.0, no_marker, 20, ReplyVerdict::NoMarker},
      {"one byte", 2.0, {0x22}, 1, ReplyVerdict::TooShort},
      {"19 bytes", 2.0, std::vector<std::uint8_t>(good.begin(), good.end() - 1), 19,
       ReplyVerdict::TooShort},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    // The commanded mode in the host's record can refuse a reply by itself: with 3.0 even a good
    // frame is turned away.
    host.SetValue(piSetMode, row.set_mode);
    // Starts at 2.0, and before the snapshot, so that clearing the count to 0 shows up as a
    // changed field.
    host.SetValue(piLinkFailures, 2.0);
    const auto before = host.Take();
    EXPECT_EQ(DecodeReply(*host.get(), row.bytes.data(), row.count, kNow), row.verdict);
    EXPECT_EQ(host.ChangedFields(before), Fields{"piLinkFailures.Value"});
    EXPECT_EQ(host.Value(piLinkFailures), 0.0);
  }
  // A null pointer with a full count of 20: the pointer has to be tested by itself, since the
  // count alone would let the decoder read through it.
  HostObject host;
  host.SetValue(piSetMode, 2.0);
  EXPECT_EQ(DecodeReply(*host.get(), nullptr, 20, kNow), ReplyVerdict::NoBytes);
}

// The device counts a 29 February in every year; the host's own date decides the day taken off.
TEST(Reply, DeviceClockIntoPiTime) {
  // The date is 1 January plus the days gone, less one day when the host's date is past February
  // in a common year. 166 days in 2025 thus give 15 June for a host in June, but 16 June for one
  // in February. In 2024 nothing is taken off, and 60 days give 1 March. The last row shows that
  // the host's year counts and not the device's: 2255 is a common year, yet the host's 2024 leaves
  // the day in.
  struct Row {
    const char* name;
    std::uint8_t year_offset;
    std::uint32_t seconds_left;
    exchange::LocalTime host_now;
    double expected;
  } rows[] = {
      {"166 days gone, host 15 June 2025", 25, 31622400 - 166 * 86400, Local(2025y / 6 / 15),
       ToDateTime(2025y / 6 / 15)},
      {"the same, host 10 February 2025", 25, 31622400 - 166 * 86400, Local(2025y / 2 / 10),
       ToDateTime(2025y / 6 / 16)},
      {"60 days gone in 2024, host 1 March 2024", 24, 31622400 - 60 * 86400, Local(2024y / 3 / 1),
       ToDateTime(2024y / 3 / 1)},
      {"60 days gone in 2025, host 28 February 2025", 25, 31622400 - 60 * 86400,
       Local(2025y / 2 / 28, 23), ToDateTime(2025y / 3 / 2)},
      {"60 days gone in 2025, host 1 March 2025", 25, 31622400 - 60 * 86400, Local(2025y / 3 / 1),
       ToDateTime(2025y / 3 / 1)},
      {"SecondsLeft 31622400: 1 January", 25, 31622400, Local(2025y / 1 / 5),
       ToDateTime(2025y / 1 / 1)},
      {"one above wraps to 4294967295 seconds", 25, 31622401, Local(2025y / 1 / 5),
       ToDateTime(2025y / 1 / 1) + 4294967295.0 / 86400.0},
      {"YearOffset 255, noon", 255, 31622400 - 43200, Local(2024y / 7 / 1),
       ToDateTime(2255y / 1 / 1) + 0.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    host.SetValue(piSetMode, 2.0);
    Reply reply;
    reply.year_offset = row.year_offset;
    reply.seconds_left = row.seconds_left;
    ASSERT_EQ(Decode(host, reply.Bytes(), row.host_now), ReplyVerdict::Taken);
    // Compared without a tolerance, so a change in the order of the decoder's arithmetic may show
    // in the wrapped row, whose day fraction is not exact in binary.
    EXPECT_EQ(host.Value(piTime), row.expected);
    EXPECT_EQ(host.Alarm(piTime), 0);
  }
}

TEST(Reply, FaultModeOutputsAndColours) {
  // Differs from each colour the rows expect to be written, so a colour that was kept can be told
  // from one that was set.
  constexpr std::uint32_t kUnchanged = 0x123456;
  // The commanded mode is 2 in every row, so mode_alarm is 1 wherever another mode is reported.
  // Modes 0, 1 and 2 each set a colour, while 3 and 15 leave it alone. Output 1 or 2 gives the
  // output colour 0xFFFF; output 3 alone gives 0.
  struct Row {
    const char* name;
    std::uint8_t mode_outputs, fault_low, fault_high;
    double fault;
    std::uint8_t fault_alarm;
    double mode;
    std::uint8_t mode_alarm;
    double out1, out2, out3;
    std::uint32_t mode_color, output_color;
  } rows[] = {
      {"fault bytes 00 01", 0x02, 0x00, 0x01, 256.0, 1, 2.0, 0, 0, 0, 0, 0xFFFF00, 0},
      {"fault 65535", 0x02, 0xFF, 0xFF, 65535.0, 1, 2.0, 0, 0, 0, 0, 0xFFFF00, 0},
      {"only output 3 on: no output colour", 0x20, 0, 0, 0.0, 0, 0.0, 1, 0, 0, 1, 0x00FF00, 0},
      {"0x83: mode 3, colour kept", 0x83, 0, 0, 0.0, 0, 3.0, 1, 1, 0, 0, kUnchanged, 0xFFFF},
      {"output 2 on, mode 1", 0x41, 0, 0, 0.0, 0, 1.0, 1, 0, 1, 0, 0xFF0000, 0xFFFF},
      {"bit 4 is not read; mode 15", 0x1F, 0, 0, 0.0, 0, 15.0, 1, 0, 0, 0, kUnchanged, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    host.SetValue(piSetMode, 2.0);
    // Set before decoding, as a kept colour can be recognised only if it was known beforehand.
    host.SetModeColor(kUnchanged);
    Reply reply;
    reply.mode_outputs = row.mode_outputs;
    reply.fault_low = row.fault_low;
    reply.fault_high = row.fault_high;
    ASSERT_EQ(Decode(host, reply.Bytes()), ReplyVerdict::Taken);
    EXPECT_EQ(host.Value(piFault), row.fault);
    EXPECT_EQ(host.Alarm(piFault), row.fault_alarm);
    EXPECT_EQ(host.Value(piMode), row.mode);
    EXPECT_EQ(host.Alarm(piMode), row.mode_alarm);
    EXPECT_EQ(host.Value(piOut1), row.out1);
    EXPECT_EQ(host.Value(piOut2), row.out2);
    EXPECT_EQ(host.Value(piOut3), row.out3);
    EXPECT_EQ(host.ModeColor(), row.mode_color);
    EXPECT_EQ(host.OutputColor(), row.output_color);
  }
}

// Output alarms under coordinated and dispatcher control (the mode rounded half to even);
// under autonomous control the commanded outputs follow the reported ones instead.
TEST(Reply, OutputsAgainstTheCommandedMode) {
  // With a mode that rounds to 1 or 2, the alarm is raised when the commanded and reported outputs
  // differ. 2.5 becomes 2 and still raises it, where rounding half up would give 3. 0.5 becomes 0,
  // so the commanded 1.0 is overwritten by the reported 0.
  struct Row {
    const char* name;
    double set_mode, set_out1;
    std::uint8_t mode_outputs;
    std::uint8_t out1_alarm;
    double set_out1_after;
  } rows[] = {
      {"dispatcher, commanded on, reported off", 2.0, 1.0, 0x02, 1, 1.0},
      {"dispatcher, commanded on, reported on", 2.0, 1.0, 0x82, 0, 1.0},
      {"coordinated, commanded off, reported on", 1.0, 0.0, 0x81, 1, 0.0},
      {"2.5 rounds to 2", 2.5, 1.0, 0x02, 1, 1.0},
      {"1.5 rounds to 2", 1.5, 0.0, 0x82, 1, 0.0},
      {"autonomous: no alarm, command follows", 0.0, 0.0, 0x80, 0, 1.0},
      {"0.5 rounds to 0: follows", 0.5, 1.0, 0x00, 0, 0.0},
      {"mode 4: neither", 4.0, 1.0, 0x04, 0, 1.0},
      // a NaN commands no mode: the commanded output is left as it was, and no alarm
      {"NaN: neither", std::nan(""), 1.0, 0x00, 0, 1.0},
      {"-NaN: neither", -std::nan(""), 0.0, 0x80, 0, 0.0},
      {"+inf: neither", HUGE_VAL, 0.0, 0x80, 0, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    host.SetValue(piSetMode, row.set_mode);
    host.SetValue(piSetOut1, row.set_out1);
    // Starts raised, so the rows expecting 0 prove that the decoder clears the alarm, even for
    // modes such as 4 or NaN that compare nothing.
    host.SetAlarm(piOut1, 1);
    Reply reply;
    reply.mode_outputs = row.mode_outputs;
    ASSERT_EQ(Decode(host, reply.Bytes()), ReplyVerdict::Taken);
    EXPECT_EQ(host.Alarm(piOut1), row.out1_alarm);
    EXPECT_EQ(host.Value(piSetOut1), row.set_out1_after);
  }
}

// Each check's bit, and the output it is judged against.
TEST(Reply, CheckBitsAndTheirRules) {
  struct Bit {
    int param;
    std::uint8_t ab, c;
    int reference;  // output judged against, -1 for none
  } bits[] = {
      {piInA, 0x01, 0, -1},       {piMidA, 0x02, 0, piOut1},  {piOutA1, 0x04, 0, piOut1},
      {piOutA2, 0x08, 0, piOut1}, {piInB, 0x10, 0, -1},       {piMidB, 0x20, 0, piOut2},
      {piOutB1, 0x40, 0, piOut2}, {piOutB2, 0x80, 0, piOut2}, {piInC, 0, 0x01, -1},
      {piMidC, 0, 0x02, piOut3},  {piOutC1, 0, 0x04, piOut3}, {piOutC2, 0, 0x08, piOut3},
  };
  for (const Bit& bit : bits) {
    SCOPED_TRACE(fixture::kParamNames[bit.param]);
    HostObject host;
    host.SetValue(piSetMode, 2.0);
    // Relies on the twelve checks having consecutive indexes from piInA to piOutC2; the loops
    // below do too.
    for (int p = piInA; p <= piOutC2; ++p) host.SetSetting(p, 0.0);
    Reply reply;
    reply.checks_ab = bit.ab;
    reply.checks_c = static_cast<std::uint8_t>(bit.c | 0xF0);  // bits 4 to 7 not read
    ASSERT_EQ(Decode(host, reply.Bytes()), ReplyVerdict::Taken);
    // Looks at all twelve checks for each single bit, so a bit that reached a second check would
    // be caught.
    for (int p = piInA; p <= piOutC2; ++p) {
      SCOPED_TRACE(fixture::kParamNames[p]);
      const bool mine = p == bit.param;
      EXPECT_EQ(host.Value(p), mine ? 1.0 : 0.0);
      // Normal expectation (Setting 0) with every output off: an input must be present, an
      // intermediate or output signal absent.
      const bool is_input = p == piInA || p == piInB || p == piInC;
      // With only the piInA bit set, for example, piInA is quiet, piInB and piInC alarm because
      // their inputs are missing, and the other nine stay quiet because their outputs are off.
      EXPECT_EQ(host.Alarm(p), is_input ? !mine : mine);
    }
  }

  // The rules for one input check and one output check (its output decoded from the same frame).
  struct Rule {
    const char* name;
    // 0 is normal: an input alarms when absent, an output check when its signal differs from the
    // output. 1 is the inverse of both, and 2 clears the alarm. The match is exact, with no
    // rounding: 0.5 would round to 0 and clear the input's alarm, but here it stays at 1.
    double setting;
    bool signal, output_on;
    std::uint8_t alarm_before, in_alarm, out_alarm;
  } rules[] = {
      {"normal, signal absent, output off", 0.0, false, false, 0, 1, 0},
      {"normal, signal present, output off", 0.0, true, false, 1, 0, 1},
      {"normal, signal present, output on", 0.0, true, true, 1, 0, 0},
      {"inverse, signal present, output on", 1.0, true, true, 0, 1, 1},
      {"inverse, signal absent, output on", 1.0, false, true, 1, 0, 0},
      {"off", 2.0, true, false, 1, 0, 0},
      {"0.5 keeps the alarm", 0.5, true, false, 1, 1, 1},
      {"3.0 keeps the alarm", 3.0, false, true, 0, 0, 0},
  };
  for (const Rule& rule : rules) {
    SCOPED_TRACE(rule.name);
    HostObject host;
    host.SetValue(piSetMode, 2.0);
    host.SetSetting(piInA, rule.setting);
    host.SetSetting(piOutA1, rule.setting);
    host.SetAlarm(piInA, rule.alarm_before);
    host.SetAlarm(piOutA1, rule.alarm_before);
    Reply reply;
    // Bit 0 is piInA and bit 2 is piOutA1, so one flag drives both checks.
    reply.checks_ab = rule.signal ? 0x05 : 0x00;
    // The decoder has to take output 1 from this byte before judging piOutA1, as the check is
    // compared with the output reported in the same frame.
    reply.mode_outputs = rule.output_on ? 0x82 : 0x02;
    ASSERT_EQ(Decode(host, reply.Bytes()), ReplyVerdict::Taken);
    EXPECT_EQ(host.Alarm(piInA), rule.in_alarm);
    EXPECT_EQ(host.Alarm(piOutA1), rule.out_alarm);
  }
}

// The tamper Setting is rounded half to even before it is compared.
TEST(Reply, TamperRule) {
  // After rounding, 0 alarms on a set contact, 1 on a clear one, and 2 clears the alarm. Other
  // values leave it as it was: 3.5 becomes 4 and keeps 0, and -1 keeps 1. This differs from the
  // check settings, where a fraction is never rounded.
  struct Row {
    const char* name;
    double setting;
    std::uint8_t flags, alarm_before, alarm;
  } rows[] = {
      {"0, contact set", 0.0, 0x01, 0, 1},
      {"0, contact clear", 0.0, 0x00, 1, 0},
      {"0.4 acts as 0", 0.4, 0xFF, 0, 1},
      {"1, contact clear", 1.0, 0xFE, 0, 1},
      {"1, contact set", 1.0, 0x01, 1, 0},
      {"2.5 acts as 2", 2.5, 0x01, 1, 0},
      {"3.5 acts as 4: unchanged", 3.5, 0x01, 0, 0},
      {"-1: unchanged", -1.0, 0x00, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    host.SetValue(piSetMode, 2.0);
    host.SetSetting(piTamper, row.setting);
    host.SetAlarm(piTamper, row.alarm_before);
    Reply reply;
    reply.tamper_flags = row.flags;
    ASSERT_EQ(Decode(host, reply.Bytes()), ReplyVerdict::Taken);
    // The value follows bit 0 under each setting; only the alarm depends on the setting.
    EXPECT_EQ(host.Value(piTamper), (row.flags & 1) ? 1.0 : 0.0);
    EXPECT_EQ(host.Alarm(piTamper), row.alarm);
  }
}

// A taken reply writes exactly the fields it owns; every field starts at a value the decoder
// never writes, so each write shows.
TEST(Reply, TakenReplyWritesExactlyItsFields) {
  // The fields written whatever the modes and settings of the rows below. ModeColor, the check and
  // tamper alarms and the commanded outputs are left out, because each is written only under a
  // condition.
  const Fields decoded = {
      "piTime.Value",         "piTime.Alarm",  "piFault.Value", "piFault.Alarm", "piMode.Value",
      "piMode.Alarm",         "piOut1.Value",  "piOut1.Alarm",  "piOut2.Value",  "piOut2.Alarm",
      "piOut3.Value",         "piOut3.Alarm",  "piInA.Value",   "piInB.Value",   "piInC.Value",
      "piMidA.Value",         "piMidB.Value",  "piMidC.Value",  "piOutA1.Value", "piOutA2.Value",
      "piOutB1.Value",        "piOutB2.Value", "piOutC1.Value", "piOutC2.Value", "piTamper.Value",
      "piLinkFailures.Value", "OutputColor",   "LastExchange"};
  // Works on a copy, so the shared base set stays the same for the other rows.
  auto with = [&](std::initializer_list<const char*> more) {
    Fields f = decoded;
    f.insert(more.begin(), more.end());
    return f;
  };
  const Fields check_alarms = {"piInA.Alarm",   "piInB.Alarm",   "piInC.Alarm",   "piMidA.Alarm",
                               "piMidB.Alarm",  "piMidC.Alarm",  "piOutA1.Alarm", "piOutA2.Alarm",
                               "piOutB1.Alarm", "piOutB2.Alarm", "piOutC1.Alarm", "piOutC2.Alarm"};
  Fields all_alarms = with({"ModeColor", "piTamper.Alarm"});
  all_alarms.insert(check_alarms.begin(), check_alarms.end());
  struct Row {
    const char* name;
    // 0.5 for the checks and 3.5 for tamper are settings that leave alarms untouched, which keeps
    // those alarm fields out of the expected set.
    double set_mode, check_setting, tamper_setting;
    std::uint8_t mode_outputs;
    Fields expected;
  } rows[] = {
      {"dispatcher, checks on", 2.0, 0.0, 0.0, 0x02, all_alarms},
      {"autonomous: commanded outputs follow", 0.0, 0.5, 3.5, 0x00,
       with({"ModeColor", "piSetOut1.Value", "piSetOut2.Value", "piSetOut3.Value"})},
      {"mode 5 reported: colour kept; unusual settings keep the alarms", 2.0, 0.5, 3.5, 0x05,
       decoded},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    // No decoded value is -7.0, so a write shows even where the result is 0.
    for (int p = 0; p < fixture::kParams; ++p) host.SetValue(p, -7.0);
    // Has to come after the loop, which would otherwise leave -7.0 as the commanded mode.
    host.SetValue(piSetMode, row.set_mode);
    for (int p = piInA; p <= piOutC2; ++p) host.SetSetting(p, row.check_setting);
    host.SetSetting(piTamper, row.tamper_setting);
    Reply reply;
    reply.mode_outputs = row.mode_outputs;
    // Taken last, when all the setup is done, so that only the decoder's own writes are counted.
    const auto before = host.Take();
    ASSERT_EQ(Decode(host, reply.Bytes()), ReplyVerdict::Taken);
    // Compares whole sets: a field written in excess fails just as a missing one does.
    EXPECT_EQ(host.ChangedFields(before), row.expected);
    EXPECT_EQ(host.Value(piLinkFailures), 0.0);
  }
}

// A repoll puts the marker value 1.0 in place of the time of the call, so the comparison must be
// exact; a date-time near 1.0 would not do.
TEST(Reply, LastExchange) {
  struct Row {
    const char* name;
    std::uint8_t repoll;
    double expected;
  } rows[] = {
      {"normal reply: the time of the call", 0, ToDateTime(kNow)},
      {"RepollFlag 1: exactly 1.0", 1, 1.0},
      {"RepollFlag 0x80: exactly 1.0", 0x80, 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    host.SetValue(piSetMode, 2.0);
    Reply reply;
    reply.repoll = row.repoll;
    ASSERT_EQ(Decode(host, reply.Bytes()), ReplyVerdict::Taken);
    EXPECT_EQ(host.LastExchange(), row.expected);
  }
}

}  // namespace
