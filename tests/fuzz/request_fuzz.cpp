// Fuzz target of request building: any commanded and reported state, failure count and limit,
// last exchange, poll period, external command, schedule, address, number and clock readings.
// An oracle restates the rules plainly (its own calendar, rounding and schedule reading,
// nothing of the plug-in's) and works out the whole outcome: the schedule's outputs, the
// external command, the due tests with their reset of a negative count, whether a frame goes
// out and every byte of it, the length, the stamp, the raised count and the no-link fault.
// Every field it leaves alone must keep its bytes; the host's buffer and length variable are
// written only when a frame goes out, and never past the frame.
//
// Input, a header of 34 bytes and then the address bytes (256 of them, with no zero, give an
// address with no length; fewer are followed by a zero byte):
//   [0] commanded mode   [1] reported mode   [2..3] commanded outputs, 3 bits each
//   [4] reported outputs, bits 0-2   [5] failure count   [6] failure limit
//   [7] bits 0-2: how LastExchange is set; bit 6: piFault's Alarm starts at bit 7, not at the
//   guard pattern   [8..9] LastExchange's distance back from now, in steps of 2 ms
//   [10] poll period   [11] bits 0-2: how the external command is set; bit 7: a half added to
//   its raw value   [12..13] its raw value, or its pick from a table
//   [14..15] Number   [16..17] local clock: days after 1 January 2000   [18..21] its
//   milliseconds of the day   [22..24] local standard time: days after 1 January 1900
//   [25..27] its seconds of the day   [28] schedule: none, no file, held, or a file of two
//   entries   [29..30] the entries' start times: t plus these (signed)   [31..33] its three
//   records' state bytes
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "exchange/request.h"
#include "tests/common/exchange_fakes.h"
#include "tests/common/host_object.h"
#include "tests/fuzz/fuzz_require.h"
#include "tests/fuzz/oracle/calendar.h"
#include "tests/fuzz/oracle/nearest_even.h"
#include "tests/fuzz/oracle/params.h"
#include "tests/fuzz/oracle/schedule.h"

namespace {

using namespace std::chrono;
using namespace oracle;
namespace exchange = toran::exchange;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSetModes[] = {0.0, 1.0,  2.0,  3.0, -1.0, 0.5,  1.5,       2.5,
                                4.0, -2.5, 17.0, 1.2, -0.0, kNaN, 2.0000001, 15.5};
constexpr double kReportedModes[] = {0.0, 1.0, 2.0, 3.0, 15.0, -1.0, 0.5, kNaN};
constexpr double kOutputs[] = {0.0, 1.0, 0.5, 1.5, -1.0, 2.0, 0.4999999, kNaN};
constexpr double kCounts[] = {0.0, 1.0, 2.0,  3.0, 5.0,   -3.0,   -10.0, -9.0,
                              0.5, 2.5, -0.5, 1.5, 1e300, -1e300, kNaN,  2.4};
constexpr double kLimits[] = {3.0, 0.0, 1.0, 2.0, 2.5, -9.0, -20.0, 1e300, kNaN, 4.0, -10.0};
constexpr double kDay = 86400.0, kSecond = 1.0 / 86400.0;
constexpr double kPollPeriods[] = {60 * kSecond, 0.0,  10 * kSecond, 3600 * kSecond,
                                   1.0,          -1.0, kNaN,         30 * kSecond};
constexpr double kCommands[] = {-1.0,  517.0,  300.0, 800.0, 1100.0, -5.0, 767.4, 512.5,
                                513.5, -300.0, 255.5, 768.0, 1023.0, kNaN, 1e15,  -1e300,
                                2.0,   1.0,    0.0,   256.0, 511.5,  767.5};
constexpr std::uint8_t kGuard = 0x5A;
constexpr std::int32_t kLengthGuard = -12345;
constexpr std::uint32_t kHeld = 32;  // the sharing violation of a file another program holds

template <std::size_t N>
double Pick(const double (&table)[N], std::uint8_t selector) {
  return table[selector % N];
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::uint32_t Read24(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | static_cast<std::uint32_t>(p[2]) << 16;
}

// The records' fields that request building reads or writes.
struct Model {
  double value[kParamCount];
  std::uint8_t alarm[kParamCount];
  double last_exchange;
  std::uint8_t exchange_enabled;
};

// The schedule file of two entries: entry 0 names record 1, entry 1 record 2.
std::vector<std::uint8_t> TwoEntrySchedule(std::uint32_t start0, std::uint32_t start1,
                                           const std::uint8_t states[3]) {
  std::vector<std::uint8_t> file = {12, 0,         0, 0, 0, states[0], 0, states[1],
                                    0,  states[2], 0, 0, 2, 0,         0, 0};
  for (std::uint32_t entry : {(start0 & 0xFFFFFF) | 1u << 24, (start1 & 0xFFFFFF) | 2u << 24})
    for (int b = 0; b < 4; ++b) file.push_back(static_cast<std::uint8_t>(entry >> (8 * b)));
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 34;
  if (size < kHeader) return 0;
  fixture::HostObject host;

  // The clocks, as the host machine would read them.
  const int local_days = data[16] | data[17] << 8;
  const std::uint32_t local_ms =
      (data[18] | data[19] << 8 | data[20] << 16 | static_cast<std::uint32_t>(data[21]) << 24) %
      86400000u;
  const exchange::LocalTime local =
      sys_days{2000y / 1 / 1} + days{local_days} + milliseconds{local_ms};
  const std::int64_t standard_days = Read24(data + 22) % 146097;  // 1900 to 2299
  const std::int64_t standard_second = Read24(data + 25) % 86400;
  const sys_seconds standard =
      sys_days{1900y / 1 / 1} + days{standard_days} + seconds{standard_second};
  fixture::FixedClocks clocks(local, standard);
  const double now = static_cast<double>(DayNumber({2000, 1, 1}) + local_days) +
                     static_cast<double>(local_ms) / 86400000.0;
  const Reading standard_reading{DateOf(DayNumber({1900, 1, 1}) + standard_days), standard_second};

  // The record.
  host.SetValue(piSetMode, Pick(kSetModes, data[0]));
  host.SetValue(piMode, Pick(kReportedModes, data[1]));
  const unsigned set_outputs = data[2] | data[3] << 8;
  for (int i = 0; i < 3; ++i) {
    host.SetValue(piSetOut1 + i, Pick(kOutputs, static_cast<std::uint8_t>(set_outputs >> 3 * i)));
    host.SetValue(piOut1 + i, (data[4] >> i & 1) != 0 ? 1.0 : 0.0);
  }
  host.SetValue(piLinkFailures, Pick(kCounts, data[5]));
  host.SetSetting(piLinkFailures, Pick(kLimits, data[6]));
  if (data[7] & 0x40) host.SetAlarm(piFault, data[7] >> 7);  // else the guard pattern
  // The distance back from now is an odd number of milliseconds, never exactly 10 s or a
  // poll period away: which side of those it falls must not hang on the last bit of now.
  const std::int16_t back_steps = static_cast<std::int16_t>(data[8] | data[9] << 8);
  const double back_days = (2.0 * back_steps + 1.0) / 86400000.0;
  constexpr double kLastExchanges[] = {0.0, 1.0, kNaN};
  switch (data[7] % 8) {
    case 0:
      host.SetLastExchange(Pick(kLastExchanges, data[8]));
      break;
    case 1:
      host.SetLastExchange(now + (data[8] % 2 != 0 ? 2.0 : -2.0));  // two days off
      break;
    default:
      host.SetLastExchange(now - back_days);
      break;
  }
  host.SetPollPeriod(Pick(kPollPeriods, data[10]));
  const double raw_command =
      static_cast<std::int16_t>(data[12] | data[13] << 8) + (data[11] & 0x80 ? 0.5 : 0.0);
  switch (data[11] % 8) {
    case 0:
      host.DropExtPointer();
      break;
    case 1:
      host.DropExtRecord();
      break;
    case 2:
      host.SetExtCommand(raw_command);
      break;
    default:
      host.SetExtCommand(Pick(kCommands, data[12]));
      break;
  }
  host.SetNumber(static_cast<std::int16_t>(data[14] | data[15] << 8));
  const std::vector<std::uint8_t> address(data + kHeader, data + size);
  if (address.size() >= 256) {
    std::memcpy(host.get()->Address, address.data(), 256);
  } else {
    host.SetAddress(std::string(address.begin(), address.end()));
  }

  // The schedule.
  fixture::MemoryFiles files;
  const std::uint32_t t = ScheduleTime(standard_reading);
  const std::uint32_t start0 = t + static_cast<std::int8_t>(data[29]);
  const std::uint32_t start1 = t + static_cast<std::int8_t>(data[30]);
  const std::vector<std::uint8_t> schedule = TwoEntrySchedule(start0, start1, data + 31);
  const int schedule_kind = data[28] % 4;  // 0 none, 1 no such file, 2 held, 3 the file
  if (schedule_kind != 0) host.SetScheduleFile("plan.bin");
  if (schedule_kind == 2) files.Hold("plan.bin", kHeld);
  if (schedule_kind == 3) files.Put("plan.bin", schedule);
  exchange::FileSchedule file_schedule(files);

  // The host's output buffer and length variable.
  std::vector<std::uint8_t> out(256 + 16, kGuard);
  std::uint8_t* const buffer = out.data();
  std::int32_t length = kLengthGuard;

  const double set_mode_before = host.Value(piSetMode);
  Model m;
  for (int p = 0; p < kParamCount; ++p) {
    m.value[p] = host.Value(p);
    m.alarm[p] = host.Alarm(p);
  }
  m.last_exchange = host.LastExchange();
  m.exchange_enabled = host.ExchangeEnabled();

  const auto before = host.Take();
  const exchange::RequestResult result =
      exchange::BuildRequest(*host.get(), &buffer, &length, clocks, file_schedule);
  const std::set<std::string> changed = host.ChangedFields(before);

  // The oracle, step by step.
  bool sends = false;
  std::vector<std::uint8_t> frame;
  bool unopenable = false;
  const double limit = host.Setting(piLinkFailures);
  const double poll_period = Pick(kPollPeriods, data[10]);
  if (m.value[piSetMode] == 3.0) {
    m.exchange_enabled = 0;  // independent mode: nothing else is read or written
  } else {
    // The schedule: a file that exists, in coordinated mode exactly.
    if (schedule_kind >= 2 && m.value[piSetMode] == 1.0) {
      if (schedule_kind == 2) {
        unopenable = true;
      } else {
        const std::optional<std::uint8_t> state = PlainStateValue(schedule, t);
        Require(state.has_value());
        const Outputs o = StateOutputs(*state);
        m.value[piSetOut1] = o.out1;
        m.value[piSetOut2] = o.out2;
        m.value[piSetOut3] = o.out3;
      }
    }
  }
  if (m.value[piSetMode] != 3.0 && !unopenable) {
    // The external command: c div 256 is the mode, c mod 256 the outputs of dispatcher mode.
    const auto ext = host.get()->ExtParams;
    if (data[11] % 8 >= 2 && ext != nullptr && *ext != nullptr) {
      const double v = data[11] % 8 == 2 ? raw_command : Pick(kCommands, data[12]);
      if (v != -1.0) {
        const std::int64_t c = NearestEven(v);
        const std::int64_t mode = c / 256;  // truncated toward zero
        if (mode != 3) {
          m.value[piSetMode] = static_cast<double>(mode);
          if (m.value[piSetMode] == 2.0) {
            const std::int64_t r = c - 512;
            m.value[piSetOut1] = r & 1 ? 1.0 : 0.0;
            m.value[piSetOut2] = r & 2 ? 1.0 : 0.0;
            m.value[piSetOut3] = r & 4 ? 1.0 : 0.0;
          }
        }
      }
    }

    // The due tests, all of them.
    const double last = m.last_exchange;
    const double d = now - last;
    bool due = false;
    if (d > 10.0 / kDay) {
      const double set_mode = m.value[piSetMode];
      if (m.value[piLinkFailures] < limit) {
        if (set_mode >= 0 && set_mode != m.value[piMode]) due = true;
        if (set_mode == 1.0 || set_mode == 2.0)
          for (int i = 0; i < 3; ++i)
            if (m.value[piSetOut1 + i] != m.value[piOut1 + i]) due = true;
      }
      if (m.value[piLinkFailures] < 0) m.value[piLinkFailures] = -10.0;
      if (m.value[piLinkFailures] < limit && m.value[piLinkFailures] != 0) due = true;
    }
    if (std::fabs(last - now) > poll_period) due = true;

    // The address: the bytes before the first zero; more than 243 of them, or no zero in the
    // 256, and nothing is sent or counted.
    std::size_t l = 0;
    while (l < 256 && host.get()->Address[l] != 0) ++l;
    if (due && l <= 243) {
      sends = true;
      m.last_exchange = now;
      const std::uint16_t number = static_cast<std::uint16_t>(data[14] | data[15] << 8);
      const std::uint32_t seconds_left =
          static_cast<std::uint32_t>(31622399 - DeviceYearSecond(standard_reading));
      const int year_offset = ((standard_reading.date.year - 2000) % 256 + 256) % 256;
      std::uint8_t mode_outputs = static_cast<std::uint8_t>(
          static_cast<std::uint64_t>(NearestEven(m.value[piSetMode])) % 16);
      if (NearestEven(m.value[piSetOut1]) > 0) mode_outputs |= 0x80;
      if (NearestEven(m.value[piSetOut2]) > 0) mode_outputs |= 0x40;
      if (NearestEven(m.value[piSetOut3]) > 0) mode_outputs |= 0x20;
      frame.push_back(static_cast<std::uint8_t>(l + 12));
      frame.push_back(static_cast<std::uint8_t>(l));
      for (std::size_t i = 0; i < l; ++i) frame.push_back(host.get()->Address[i]);
      frame.push_back(static_cast<std::uint8_t>(number % 256));
      frame.push_back(static_cast<std::uint8_t>(number / 256));
      frame.push_back(0);
      frame.push_back(0x22);
      for (int b = 0; b < 4; ++b) frame.push_back(static_cast<std::uint8_t>(seconds_left >> 8 * b));
      frame.push_back(static_cast<std::uint8_t>(year_offset));
      frame.push_back(mode_outputs);
      frame.push_back(1);

      m.value[piLinkFailures] = static_cast<double>(NearestEven(m.value[piLinkFailures] + 1));
      if (m.value[piLinkFailures] >= limit) {
        m.value[piFault] = 1.0;
        m.alarm[piFault] = 1;
      }
    }
  }

  // The outcome and the host's buffer.
  Require((result.outcome == exchange::RequestOutcome::Sent) == sends);
  Require((result.outcome == exchange::RequestOutcome::ScheduleUnopenable) == unopenable);
  if (unopenable) Require(result.system_error == kHeld);
  if (sends) {
    Require(length == static_cast<std::int32_t>(frame.size()));
    Require(std::memcmp(out.data(), frame.data(), frame.size()) == 0);
  } else {
    Require(length == kLengthGuard);
  }
  for (std::size_t b = frame.size(); b < out.size(); ++b) Require(out[b] == kGuard);

  // The records.
  for (const std::string& field : changed) {
    const bool named = field.ends_with(".Value") || field == "piFault.Alarm" ||
                       field == "LastExchange" || field == "ExchangeEnabled";
    Require(named);
  }
  for (int p = 0; p < kParamCount; ++p) {
    Require(SameBits(host.Value(p), m.value[p]));
    Require(host.Alarm(p) == m.alarm[p]);
  }
  if (sends)
    Require(std::fabs(host.LastExchange() - m.last_exchange) < 1e-9);
  else
    Require(SameBits(host.LastExchange(), m.last_exchange));
  Require(host.ExchangeEnabled() == m.exchange_enabled);
  // The file is opened only in coordinated mode; each clock is read at most once.
  Require(files.opens == (schedule_kind >= 2 && set_mode_before == 1.0 ? 1 : 0));
  Require(clocks.local_reads <= 1 && clocks.standard_reads <= 1);
  return 0;
}
