// Fuzz target of reply decoding: any bytes, any count, any record values. An oracle restates
// the decoding rules plainly (its own calendar and rounding, nothing of the plug-in's) and
// works out every field that a reply writes: each Value and Alarm of pack 0, the two colours,
// LastExchange and the autonomous copy of the outputs; every field it leaves alone must keep
// its bytes, and no byte outside the fields may change.
//
// Input: 8 bytes that set the record and the call, then the reply bytes (20 are read).
//   [0] commanded mode   [1] check Settings   [2] tamper Setting   [3] commanded outputs, alarms
//   [4..5] host date: days after 1 January 2000   [6] host hour   [7] count: bit 7 set gives a
//   count of -(bits 0-6) instead of the number of reply bytes
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "exchange/reply.h"
#include "tests/common/host_object.h"
#include "tests/fuzz/fuzz_require.h"
#include "tests/fuzz/oracle/calendar.h"
#include "tests/fuzz/oracle/nearest_even.h"
#include "tests/fuzz/oracle/params.h"

namespace {

using namespace std::chrono;
using namespace oracle;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kModes[] = {0.0, 1.0, 2.0, 3.0, 0.5, 1.5, 2.5, -1.0, 4.0, 15.0, kNaN, 2.9999};
constexpr double kCheckSettings[] = {0.0, 1.0, 2.0, 0.5, 3.0, -1.0, kNaN, 1e300};
constexpr double kTamperSettings[] = {0.0, 1.0, 2.0, 0.4, 2.5, 3.5, -1.0, kNaN, -1e300};
constexpr std::uint32_t kMsPerDay = 86400000;

template <std::size_t N>
double Pick(const double (&table)[N], std::uint8_t selector) {
  return table[selector % N];
}

double Bit(bool set) {
  return set ? 1.0 : 0.0;
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// What the records should hold after the call.
struct Model {
  double value[kParamCount];
  std::uint8_t alarm[kParamCount];
  double last_exchange;
  std::uint32_t mode_color, output_color;
};

// A check's bit in the reply: byte 14 or 15 and its mask; its reference output (none for the
// input checks).
struct CheckRule {
  int param, byte;
  std::uint8_t mask;
  int reference;
};
constexpr CheckRule kChecks[] = {
    {piInA, 14, 0x01, -1},       {piMidA, 14, 0x02, piOut1},  {piOutA1, 14, 0x04, piOut1},
    {piOutA2, 14, 0x08, piOut1}, {piInB, 14, 0x10, -1},       {piMidB, 14, 0x20, piOut2},
    {piOutB1, 14, 0x40, piOut2}, {piOutB2, 14, 0x80, piOut2}, {piInC, 15, 0x01, -1},
    {piMidC, 15, 0x02, piOut3},  {piOutC1, 15, 0x04, piOut3}, {piOutC2, 15, 0x08, piOut3},
};

// The decoding of a taken reply, step by step as the rules give it; host_day is the host's
// date as a day number, host_ms the milliseconds of its time of day.
void Decode(const std::vector<std::uint8_t>& r, std::int64_t host_day, std::uint32_t host_ms,
            const double setting[kParamCount], Model& m) {
  // The device clock: 1 January of 2000 + YearOffset, plus the seconds gone, in days; one day
  // less when the host's own date is in a year not divisible by 4, on or after 1 March.
  const std::uint32_t seconds_left = static_cast<std::uint32_t>(r[6]) | r[7] << 8 | r[8] << 16 |
                                     static_cast<std::uint32_t>(r[9]) << 24;
  const std::uint32_t elapsed = 31622400u - seconds_left;  // wraps as unsigned 32-bit
  double clock = static_cast<double>(DayNumber({2000 + r[10], 1, 1}));
  clock += static_cast<double>(elapsed) / 60.0 / 60.0 / 24.0;
  const Date host_date = DateOf(host_day);
  if (host_date.year % 4 != 0 && host_date.month >= 3) clock -= 1.0;
  m.value[piTime] = clock;
  m.alarm[piTime] = 0;

  const int fault = r[12] + 256 * r[13];
  m.value[piFault] = fault;
  m.alarm[piFault] = fault > 0 ? 1 : 0;

  const double set_mode = m.value[piSetMode];
  m.value[piMode] = r[11] % 16;
  m.alarm[piMode] = m.value[piMode] != set_mode ? 1 : 0;

  m.value[piOut1] = Bit(r[11] & 0x80);
  m.value[piOut2] = Bit(r[11] & 0x40);
  m.value[piOut3] = Bit(r[11] & 0x20);
  // a NaN commands no mode: neither the output alarms nor the autonomous copy
  const bool commands_a_mode = !std::isnan(set_mode);
  const std::int64_t mode = NearestEven(set_mode);
  for (int i = 0; i < 3; ++i) {
    m.alarm[piOut1 + i] = 0;
    if (commands_a_mode && (mode == 1 || mode == 2) &&
        m.value[piOut1 + i] != m.value[piSetOut1 + i])
      m.alarm[piOut1 + i] = 1;
    if (commands_a_mode && mode == 0) m.value[piSetOut1 + i] = m.value[piOut1 + i];
  }

  m.last_exchange =
      r[19] != 0 ? 1.0 : static_cast<double>(host_day) + static_cast<double>(host_ms) / kMsPerDay;

  for (const CheckRule& c : kChecks) m.value[c.param] = Bit(r[c.byte] & c.mask);
  for (const CheckRule& c : kChecks) {
    const double v = m.value[c.param];
    const double s = setting[c.param];
    if (c.reference < 0) {  // an input check: the signal is expected present
      if (s == 0.0) m.alarm[c.param] = v == 0.0 ? 1 : 0;
      if (s == 1.0) m.alarm[c.param] = v == 1.0 ? 1 : 0;
    } else {  // expected present exactly while its output is on
      const double out = m.value[c.reference];
      if (s == 0.0) m.alarm[c.param] = v != out ? 1 : 0;
      if (s == 1.0) m.alarm[c.param] = v == out ? 1 : 0;
    }
    if (s == 2.0) m.alarm[c.param] = 0;
  }

  if (r[11] % 16 == 0) m.mode_color = 0x00FF00;                      // green
  if (r[11] % 16 == 1) m.mode_color = 0xFF0000;                      // blue
  if (r[11] % 16 == 2) m.mode_color = 0xFFFF00;                      // cyan
  m.output_color = (r[11] & 0x80) || (r[11] & 0x40) ? 0x00FFFF : 0;  // yellow

  m.value[piTamper] = Bit(r[18] & 0x01);
  const std::int64_t k = NearestEven(setting[piTamper]);
  if (k == 0) m.alarm[piTamper] = m.value[piTamper] != 0.0 ? 1 : 0;
  if (k == 1) m.alarm[piTamper] = m.value[piTamper] == 0.0 ? 1 : 0;
  if (k == 2) m.alarm[piTamper] = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  fixture::HostObject host;
  const double set_mode = Pick(kModes, data[0]);
  host.SetValue(piSetMode, set_mode);
  for (int p = piInA; p <= piOutC2; ++p)
    host.SetSetting(p, Pick(kCheckSettings, static_cast<std::uint8_t>(data[1] + p)));
  host.SetSetting(piTamper, Pick(kTamperSettings, data[2]));
  host.SetValue(piSetOut1, Bit(data[3] & 1));
  host.SetValue(piSetOut2, Bit(data[3] & 2));
  host.SetValue(piSetOut3, Bit(data[3] & 4));
  if (data[3] & 8)  // alarms start at 0 or 1 instead of the guard pattern
    for (int p = 0; p < kParamCount; ++p) host.SetAlarm(p, (data[3] >> 4) & 1);
  host.SetValue(piLinkFailures, 5.0);
  const int host_days = data[4] | data[5] << 8;
  const std::uint32_t host_ms = (data[6] % 24) * 3600000u + 123;
  const toran::exchange::LocalTime now =
      sys_days{2000y / 1 / 1} + days{host_days} + milliseconds{host_ms};

  // The reply sits in a buffer of exactly its size: a read past it shows under ASan.
  const std::vector<std::uint8_t> reply(data + 8, data + size);
  std::int32_t count = static_cast<std::int32_t>(reply.size());
  if (data[7] & 0x80) count = -(data[7] & 0x7F);

  Model m;
  double setting[kParamCount];
  for (int p = 0; p < kParamCount; ++p) {
    m.value[p] = host.Value(p);
    m.alarm[p] = host.Alarm(p);
    setting[p] = host.Setting(p);
  }
  m.last_exchange = host.LastExchange();
  m.mode_color = host.ModeColor();
  m.output_color = host.OutputColor();

  const auto before = host.Take();
  const toran::exchange::ReplyVerdict verdict =
      toran::exchange::DecodeReply(*host.get(), reply.empty() ? nullptr : reply.data(), count, now);
  const std::set<std::string> changed = host.ChangedFields(before);

  // Every call clears the failure count; a reply is taken when the commanded mode is not
  // exactly 3.0, the count is above 0 and byte 5 is the marker. A reply of 1 to 19 bytes is
  // refused like an empty one: the decoder reads 20 bytes and no byte past the count.
  m.value[piLinkFailures] = 0.0;
  const bool takes = set_mode != 3.0 && count >= 20 && reply[5] == 0x22;
  Require((verdict == toran::exchange::ReplyVerdict::Taken) == takes);
  if (takes) Decode(reply, DayNumber({2000, 1, 1}) + host_days, host_ms, setting, m);

  // Only Values, Alarms, the colours and LastExchange may change; each is checked below.
  for (const std::string& field : changed) {
    const bool named = field.ends_with(".Value") || field.ends_with(".Alarm") ||
                       field == "LastExchange" || field == "ModeColor" || field == "OutputColor";
    Require(named);
  }
  for (int p = 0; p < kParamCount; ++p) {
    Require(host.Alarm(p) == m.alarm[p]);
    if (p == piTime && takes) {
      // The same count of days and seconds may round in its last bit either way.
      Require(std::fabs(host.Value(p) - m.value[p]) < 1e-8);
    } else {
      Require(SameBits(host.Value(p), m.value[p]));
    }
  }
  if (takes && m.last_exchange != 1.0)
    Require(std::fabs(host.LastExchange() - m.last_exchange) < 1e-9);
  else
    Require(SameBits(host.LastExchange(), m.last_exchange));
  Require(host.ModeColor() == m.mode_color);
  Require(host.OutputColor() == m.output_color);
  return 0;
}
