// Fuzz target of reply decoding: any bytes, any count, any record values. Beyond "no crash" it
// checks that every two-state value written is exactly 0.0 or 1.0 and every Alarm 0 or 1, that
// no byte outside the decoder's fields changes, and that the decoded fields give back the bits
// they came from.
//
// Input: 8 bytes that set the record and the call, then the reply bytes.
//   [0] commanded mode   [1] check Settings   [2] tamper Setting   [3] commanded outputs, alarms
//   [4..5] host date: days after 1 January 2000   [6] host hour   [7] count: bit 7 set gives a
//   count of -(bits 0-6) instead of the number of reply bytes
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "exchange/reply.h"
#include "plugin/catalogue.h"
#include "plugin/date_time.h"
#include "plugin/rounding.h"
#include "tests/common/host_object.h"
#include "tests/fuzz/fuzz_require.h"

namespace {

using namespace std::chrono;
using namespace toran;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kModes[] = {0.0, 1.0, 2.0, 3.0, 0.5, 1.5, 2.5, -1.0, 4.0, 15.0, kNaN, 2.9999};
constexpr double kCheckSettings[] = {0.0, 1.0, 2.0, 0.5, 3.0, -1.0, kNaN, 1e300};
constexpr double kTamperSettings[] = {0.0, 1.0, 2.0, 0.4, 2.5, 3.5, -1.0, kNaN, -1e300};

template <std::size_t N>
double Pick(const double (&table)[N], std::uint8_t selector) {
  return table[selector % N];
}

bool TwoState(double v) {
  return v == 0.0 || v == 1.0;
}
double Bit(bool set) {
  return set ? 1.0 : 0.0;
}

struct CheckBit {
  int param;
  int byte;
  std::uint8_t mask;
};
constexpr CheckBit kCheckBits[] = {
    {piInA, 14, 0x01}, {piMidA, 14, 0x02}, {piOutA1, 14, 0x04}, {piOutA2, 14, 0x08},
    {piInB, 14, 0x10}, {piMidB, 14, 0x20}, {piOutB1, 14, 0x40}, {piOutB2, 14, 0x80},
    {piInC, 15, 0x01}, {piMidC, 15, 0x02}, {piOutC1, 15, 0x04}, {piOutC2, 15, 0x08},
};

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
    for (int p = 0; p < fixture::kParams; ++p) host.SetAlarm(p, (data[3] >> 4) & 1);
  host.SetValue(piLinkFailures, 5.0);
  const int host_days = data[4] | data[5] << 8;
  const exchange::LocalTime now =
      sys_days{2000y / 1 / 1} + days{host_days} + hours{data[6] % 24} + milliseconds{123};

  // The reply sits in a buffer of exactly its size: a read past it shows under ASan.
  const std::vector<std::uint8_t> reply(data + 8, data + size);
  std::int32_t count = static_cast<std::int32_t>(reply.size());
  if (data[7] & 0x80) count = -(data[7] & 0x7F);

  const auto before = host.Take();
  const exchange::ReplyVerdict verdict =
      exchange::DecodeReply(*host.get(), reply.empty() ? nullptr : reply.data(), count, now);
  const std::set<std::string> changed = host.ChangedFields(before);
  Require(host.Value(piLinkFailures) == 0.0);

  const bool takes = set_mode != 3.0 && count >= 20 && reply[5] == 0x22;
  Require((verdict == exchange::ReplyVerdict::Taken) == takes);
  if (!takes) {
    Require(changed == std::set<std::string>{"piLinkFailures.Value"});
    return 0;
  }

  static const std::set<std::string> kWritable = [] {
    std::set<std::string> fields = {"LastExchange", "ModeColor", "OutputColor"};
    for (int p = 0; p < fixture::kParams; ++p) {
      const std::string name = fixture::kParamNames[p];
      if (p == piSetMode) continue;
      fields.insert(name + ".Value");
      if (p != piLinkFailures && p < piSetMode) fields.insert(name + ".Alarm");
    }
    fields.insert("piTamper.Value");
    fields.insert("piTamper.Alarm");
    return fields;
  }();
  for (const std::string& field : changed) Require(kWritable.count(field) == 1);
  if (RoundHalfEven(set_mode) != 0)
    for (const char* f : {"piSetOut1.Value", "piSetOut2.Value", "piSetOut3.Value"})
      Require(changed.count(f) == 0);

  // Two-state values and alarms.
  for (int p : {piOut1, piOut2, piOut3, piSetOut1, piSetOut2, piSetOut3, piTamper})
    Require(TwoState(host.Value(p)));
  for (const CheckBit& c : kCheckBits) Require(TwoState(host.Value(c.param)));
  for (int p = 0; p <= piTamper; ++p)
    Require(host.Alarm(p) == before.params[p * fixture::kParamSize + fixture::off::Alarm] ||
            host.Alarm(p) <= 1);

  // The fields give back their bits.
  const std::uint8_t mode_outputs = reply[11];
  Require(host.Value(piFault) == (reply[12] | reply[13] << 8));
  Require(host.Value(piMode) == (mode_outputs & 0x0F));
  Require(host.Value(piOut1) == Bit(mode_outputs & 0x80));
  Require(host.Value(piOut2) == Bit(mode_outputs & 0x40));
  Require(host.Value(piOut3) == Bit(mode_outputs & 0x20));
  for (const CheckBit& c : kCheckBits) Require(host.Value(c.param) == Bit(reply[c.byte] & c.mask));
  Require(host.Value(piTamper) == Bit(reply[18] & 1));
  // Through memory: on 32-bit x86 a computed double may hold more precision than the record.
  const volatile double stamped = reply[19] != 0 ? 1.0 : ToDateTime(now);
  Require(host.LastExchange() == stamped);
  Require(host.OutputColor() == ((mode_outputs & 0xC0) != 0 ? 0xFFFFu : 0u));

  // piTime: 1 January of 2000 + YearOffset, plus the seconds gone, less the host-date day.
  const std::uint32_t seconds_left = static_cast<std::uint32_t>(reply[6]) | reply[7] << 8 |
                                     reply[8] << 16 | static_cast<std::uint32_t>(reply[9]) << 24;
  const year_month_day host_date{floor<days>(now)};
  const bool day_off = static_cast<int>(host_date.year()) % 4 != 0 && host_date.month() >= March;
  const double start = ToDateTime(sys_days{year{2000 + reply[10]} / January / 1});
  const double gone_days = host.Value(piTime) + (day_off ? 1.0 : 0.0) - start;
  Require(RoundHalfEven(gone_days * 86400.0) ==
          static_cast<std::int64_t>(static_cast<std::uint32_t>(31622400u - seconds_left)));
  Require(host.Alarm(piTime) == 0);
  return 0;
}
