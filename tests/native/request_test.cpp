// Request building against records laid out by the host's byte offsets: the frame's bytes, the
// external command, the due tests with the failure count, and that each call writes exactly the
// fields it owns (and the buffer and length only when it sends).
#include "exchange/request.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "device/catalogue.h"
#include "host_interface/date_time.h"
#include "tests/common/exchange_fakes.h"
#include "tests/common/host_object.h"

namespace {

using namespace std::chrono;
using namespace toran;
using namespace toran::device;
using exchange::RequestOutcome;
using fixture::FixedClocks;
using fixture::HostObject;

using Fields = std::set<std::string>;
using Bytes = std::vector<std::uint8_t>;

const sys_seconds kNoon = sys_days{2025y / 6 / 15} + 12h;
constexpr double kSecond = 1.0 / 86400.0;

// A double as the record holds it: on 32-bit x86 the FPU may keep a computed value with more
// precision than the 8 bytes written to the record.
double Stored(double v) {
  volatile double stored = v;
  return stored;
}

struct Call {
  exchange::RequestResult result;
  Bytes frame;  // the bytes written, when a frame was sent
  std::int32_t length = 0;
};

constexpr std::uint8_t kBufferGuard = 0xCC;
constexpr std::int32_t kLengthGuard = -12345;

// One offer to send, with a buffer of guard bytes: nothing past the frame may change, and
// neither the buffer nor the length unless a frame was sent.
Call Offer(HostObject& host, exchange::ExchangeClocks& clocks,
           exchange::CommandSchedule& schedule) {
  std::array<std::uint8_t, 300> buffer;
  buffer.fill(kBufferGuard);
  std::uint8_t* buffer_address = buffer.data();
  Call call;
  call.length = kLengthGuard;
  call.result =
      exchange::BuildRequest(*host.get(), &buffer_address, &call.length, clocks, schedule);
  const std::size_t written =
      call.result.outcome == RequestOutcome::Sent ? static_cast<std::size_t>(call.length) : 0;
  if (call.result.outcome != RequestOutcome::Sent) EXPECT_EQ(call.length, kLengthGuard);
  call.frame.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(written));
  for (std::size_t i = written; i < buffer.size(); ++i)
    if (buffer[i] != kBufferGuard) ADD_FAILURE() << "buffer byte " << i << " written";
  return call;
}

Call Offer(HostObject& host, sys_seconds now = kNoon) {
  FixedClocks clocks(now);
  exchange::NoSchedule none;
  return Offer(host, clocks, none);
}

// An object that polls once a minute, with limit 3, everything reported as commanded and the
// last exchange a second ago: no request is due until a test says so.
void Quiet(HostObject& host, sys_seconds now = kNoon) {
  host.SetAddress("12");
  host.SetNumber(5);
  host.SetPollPeriod(60 * kSecond);
  host.SetLastExchange(ToDateTime(now) - kSecond);
  host.SetSetting(piLinkFailures, 3.0);
  for (int p :
       {piLinkFailures, piMode, piSetMode, piOut1, piOut2, piOut3, piSetOut1, piSetOut2, piSetOut3})
    host.SetValue(p, 0.0);
}

TEST(Request, FrameBytes) {
  struct Row {
    const char* name;
    std::string address;
    std::int16_t number;
    sys_seconds standard;
    double mode, out1, out2, out3;
    Bytes expected;
  } rows[] = {
      {"address 12, object 5, 15 June 2025 12:00:00, dispatcher, outputs 1 and 3",
       "12",
       5,
       kNoon,
       2.0,
       1.0,
       0.0,
       1.0,
       {0x0E, 0x02, 0x31, 0x32, 0x05, 0x00, 0x00, 0x22, 0x3F, 0x03, 0x07, 0x01, 0x19, 0xA2, 0x01}},
      {"empty address, object -1",
       "",
       -1,
       sys_days{2025y / 1 / 1},
       0.0,
       0.0,
       0.0,
       0.0,
       {0x0C, 0x00, 0xFF, 0xFF, 0x00, 0x22, 0xFF, 0x84, 0xE2, 0x01, 0x19, 0x00, 0x01}},
      {"year 2256: YearOffset 0; mode -1: low bits of its two's complement",
       "A",
       0x1234,
       sys_days{2256y / 12 / 31} + 23h + 59min + 59s,
       -1.0,
       0.5,
       0.6,
       2.5,
       {0x0D, 0x01, 0x41, 0x34, 0x12, 0x00, 0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6F, 0x01}},
      {"mode 4.5 rounds to 4, 1.5 to 2",
       "",
       0,
       sys_days{2025y / 1 / 1},
       4.5,
       1.5,
       -1.0,
       0.4,
       {0x0C, 0x00, 0x00, 0x00, 0x00, 0x22, 0xFF, 0x84, 0xE2, 0x01, 0x19, 0x84, 0x01}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    Quiet(host);
    host.SetAddress(row.address);
    host.SetNumber(row.number);
    host.SetValue(piSetMode, row.mode);
    host.SetValue(piSetOut1, row.out1);
    host.SetValue(piSetOut2, row.out2);
    host.SetValue(piSetOut3, row.out3);
    host.SetLastExchange(0.0);  // due at once
    FixedClocks clocks(kNoon, row.standard);
    exchange::NoSchedule none;
    const Call call = Offer(host, clocks, none);
    ASSERT_EQ(call.result.outcome, RequestOutcome::Sent);
    EXPECT_EQ(call.length, static_cast<std::int32_t>(row.expected.size()));
    EXPECT_EQ(call.frame, row.expected);
  }
}

// The longest address a frame carries is 243 bytes; a longer one, or one with no zero byte, runs
// the due tests and then sends nothing and counts nothing.
TEST(Request, AddressLengths) {
  struct Row {
    const char* name;
    int length;  // -1: no zero byte in the 256
    RequestOutcome outcome;
  } rows[] = {
      {"243 bytes: N 256", 243, RequestOutcome::Sent},
      {"244 bytes", 244, RequestOutcome::AddressTooLong},
      {"255 bytes", 255, RequestOutcome::AddressTooLong},
      {"no zero byte", -1, RequestOutcome::AddressTooLong},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    Quiet(host);
    host.SetLastExchange(0.0);
    if (row.length < 0)
      host.FillAddress('x');
    else
      host.SetAddress(std::string(static_cast<std::size_t>(row.length), 'x'));
    const auto before = host.Take();
    const Call call = Offer(host);
    EXPECT_EQ(call.result.outcome, row.outcome);
    if (row.outcome == RequestOutcome::Sent) {
      EXPECT_EQ(call.length, 256);
      EXPECT_EQ(call.frame[0], 255);
      EXPECT_EQ(call.frame[1], 243);
      EXPECT_EQ(call.frame[243 + 5], 0x22);
    } else {
      EXPECT_EQ(host.ChangedFields(before), Fields{});
    }
  }
}

TEST(Request, ExternalCommand) {
  struct Row {
    const char* name;
    double command;
    double mode, out1, out2, out3;  // after the call; the record starts at -7.0 for each
  } rows[] = {
      {"-1.0: no command", -1.0, -7.0, -7.0, -7.0, -7.0},
      {"517 = 2 x 256 + 5", 517.0, 2.0, 1.0, 0.0, 1.0},
      {"300: coordinated, outputs untouched", 300.0, 1.0, -7.0, -7.0, -7.0},
      {"800: independent cannot be commanded", 800.0, -7.0, -7.0, -7.0, -7.0},
      {"1100: mode 4", 1100.0, 4.0, -7.0, -7.0, -7.0},
      {"-5: quotient truncated to 0", -5.0, 0.0, -7.0, -7.0, -7.0},
      {"-300: mode -1", -300.0, -1.0, -7.0, -7.0, -7.0},
      {"767.4 rounds to 767", 767.4, 2.0, 1.0, 1.0, 1.0},
      {"512.5 rounds to 512: all off", 512.5, 2.0, 0.0, 0.0, 0.0},
      {"NaN counts as 0", std::nan(""), 0.0, -7.0, -7.0, -7.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    Quiet(host);
    for (int p : {piSetMode, piSetOut1, piSetOut2, piSetOut3}) host.SetValue(p, -7.0);
    host.SetExtCommand(row.command);
    Offer(host);
    EXPECT_EQ(host.Value(piSetMode), row.mode);
    EXPECT_EQ(host.Value(piSetOut1), row.out1);
    EXPECT_EQ(host.Value(piSetOut2), row.out2);
    EXPECT_EQ(host.Value(piSetOut3), row.out3);
  }

  // 1100 goes out as mode 4.
  HostObject host;
  Quiet(host);
  host.SetExtCommand(1100.0);
  host.SetLastExchange(0.0);
  const Call call = Offer(host);
  ASSERT_EQ(call.result.outcome, RequestOutcome::Sent);
  EXPECT_EQ(call.frame[13] & 0x0F, 4);

  // No external record, or no pointer to one: no command, and nothing else changes.
  for (bool drop_pointer : {false, true}) {
    SCOPED_TRACE(drop_pointer ? "ExtParams null" : "record pointer null");
    HostObject bare;
    Quiet(bare);
    if (drop_pointer)
      bare.DropExtPointer();
    else
      bare.DropExtRecord();
    const auto before = bare.Take();
    EXPECT_EQ(Offer(bare).result.outcome, RequestOutcome::NotDue);
    EXPECT_EQ(bare.ChangedFields(before), Fields{});
  }
}

// Unanswered requests are repeated every 10 seconds until the count reaches the limit; the one
// that reaches it raises the no-link fault; after that only the poll period sends.
TEST(Request, FailureCountWalk) {
  struct Step {
    const char* name;
    int seconds_after_last;
    RequestOutcome outcome;
    double count;
    bool fault;
  } steps[] = {
      {"5 s after, command pending", 5, RequestOutcome::NotDue, 0.0, false},
      {"11 s after: the pending command", 11, RequestOutcome::Sent, 1.0, false},
      {"11 s later, no reply: retry", 11, RequestOutcome::Sent, 2.0, false},
      {"11 s later: the limit", 11, RequestOutcome::Sent, 3.0, true},
      {"at the limit, 11 s later: nothing", 11, RequestOutcome::NotDue, 3.0, true},
      {"at the limit, after the poll period", 61, RequestOutcome::Sent, 4.0, true},
  };
  HostObject host;
  Quiet(host);
  host.SetValue(piSetMode, 2.0);  // differs from the reported 0
  host.SetValue(piFault, 0.0);
  host.SetAlarm(piFault, 0);
  sys_seconds last = kNoon;
  host.SetLastExchange(ToDateTime(last));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const sys_seconds now = last + seconds{step.seconds_after_last};
    const auto before = host.Take();
    const Call call = Offer(host, now);
    EXPECT_EQ(call.result.outcome, step.outcome);
    EXPECT_EQ(host.Value(piLinkFailures), step.count);
    EXPECT_EQ(host.Value(piFault), step.fault ? 1.0 : 0.0);
    EXPECT_EQ(host.Alarm(piFault), step.fault ? 1 : 0);
    if (step.outcome == RequestOutcome::Sent) {
      last = now;
      EXPECT_EQ(host.LastExchange(), Stored(ToDateTime(now)));
      Fields expected = {"LastExchange", "piLinkFailures.Value"};
      if (step.fault && step.count == 3.0) expected.insert({"piFault.Value", "piFault.Alarm"});
      EXPECT_EQ(host.ChangedFields(before), expected);
    } else {
      EXPECT_EQ(host.ChangedFields(before), Fields{});
    }
  }
}

TEST(Request, NegativeCountRetriesWithoutEnd) {
  HostObject host;
  Quiet(host);
  host.SetValue(piLinkFailures, -3.0);
  host.SetLastExchange(ToDateTime(kNoon) - 11 * kSecond);
  host.SetValue(piFault, 0.0);
  const auto before = host.Take();
  EXPECT_EQ(Offer(host).result.outcome, RequestOutcome::Sent);
  EXPECT_EQ(host.Value(piLinkFailures), -9.0);  // -10.0, then raised by the request
  EXPECT_EQ(host.ChangedFields(before), (Fields{"LastExchange", "piLinkFailures.Value"}));
  EXPECT_EQ(Offer(host, kNoon + 11s).result.outcome, RequestOutcome::Sent);
  EXPECT_EQ(host.Value(piLinkFailures), -9.0);

  // Within 10 s the count stays negative and nothing is sent.
  host.SetValue(piLinkFailures, -3.0);
  EXPECT_EQ(Offer(host, kNoon + 15s).result.outcome, RequestOutcome::NotDue);
  EXPECT_EQ(host.Value(piLinkFailures), -3.0);
}

TEST(Request, DueTests) {
  struct Row {
    const char* name;
    double last_exchange_offset;  // days from now; or the absolute values 0 and 1 below
    bool absolute;
    double count, set_mode, reported_mode, set_out1;
    RequestOutcome outcome;
  } rows[] = {
      {"LastExchange 0 at the limit", 0.0, true, 5.0, 0.0, 0.0, 0.0, RequestOutcome::Sent},
      {"LastExchange 1.0 at the limit", 1.0, true, 5.0, 0.0, 0.0, 0.0, RequestOutcome::Sent},
      {"nothing pending, 30 s after", -30 * kSecond, false, 0.0, 0.0, 0.0, 0.0,
       RequestOutcome::NotDue},
      {"mode pending, 9 s after", -9 * kSecond, false, 0.0, 2.0, 0.0, 0.0, RequestOutcome::NotDue},
      {"mode pending, 11 s after", -11 * kSecond, false, 0.0, 2.0, 0.0, 0.0, RequestOutcome::Sent},
      {"outputs differ under autonomous control", -30 * kSecond, false, 0.0, 0.0, 0.0, 1.0,
       RequestOutcome::NotDue},
      {"outputs differ under coordinated control", -30 * kSecond, false, 0.0, 1.0, 1.0, 1.0,
       RequestOutcome::Sent},
      {"outputs differ, commanded mode 1.2", -30 * kSecond, false, 0.0, 1.2, 1.2, 1.0,
       RequestOutcome::NotDue},
      {"commanded mode -1 differs but is negative", -30 * kSecond, false, 0.0, -1.0, 0.0, 0.0,
       RequestOutcome::NotDue},
      {"mode pending at the limit", -30 * kSecond, false, 3.0, 2.0, 0.0, 0.0,
       RequestOutcome::NotDue},
      {"retry: LastExchange 5 s ahead never passes", 5 * kSecond, false, 1.0, 0.0, 0.0, 0.0,
       RequestOutcome::NotDue},
      {"LastExchange further ahead than the poll period", 61 * kSecond, false, 1.0, 0.0, 0.0, 0.0,
       RequestOutcome::Sent},
      {"the poll period run out", -61 * kSecond, false, 0.0, 0.0, 0.0, 0.0, RequestOutcome::Sent},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    Quiet(host);
    host.SetLastExchange(row.absolute ? row.last_exchange_offset
                                      : ToDateTime(kNoon) + row.last_exchange_offset);
    host.SetValue(piLinkFailures, row.count);
    host.SetValue(piSetMode, row.set_mode);
    host.SetValue(piMode, row.reported_mode);
    host.SetValue(piSetOut1, row.set_out1);
    EXPECT_EQ(Offer(host).result.outcome, row.outcome);
  }
}

// Independent mode touches ExchangeEnabled alone: no clock, no schedule, no command.
TEST(Request, IndependentMode) {
  HostObject host;
  Quiet(host);
  host.SetValue(piSetMode, 3.0);
  host.SetExtCommand(517.0);
  host.SetLastExchange(0.0);
  host.SetExchangeEnabled(255);
  host.SetScheduleFile("plan.bin");
  fixture::MemoryFiles files;
  files.Put("plan.bin", {0x0C, 0, 0, 0, 0, 0x7C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  exchange::FileSchedule schedule(files);
  FixedClocks clocks(kNoon);
  const auto before = host.Take();
  EXPECT_EQ(Offer(host, clocks, schedule).result.outcome, RequestOutcome::IndependentMode);
  EXPECT_EQ(host.ChangedFields(before), Fields{"ExchangeEnabled"});
  EXPECT_EQ(host.ExchangeEnabled(), 0);
  EXPECT_EQ(clocks.local_reads + clocks.standard_reads, 0);
  EXPECT_EQ(files.exists_calls + files.opens, 0);
}

// Each clock is read at most once, and local standard time only when something needs it.
TEST(Request, ClockReadings) {
  struct Row {
    const char* name;
    double set_mode, last_exchange;
    bool with_file;
    RequestOutcome outcome;
    int standard_reads;
  } rows[] = {
      {"nothing due", 0.0, -1.0, false, RequestOutcome::NotDue, 0},
      {"a frame", 0.0, 0.0, false, RequestOutcome::Sent, 1},
      {"coordinated with a file, nothing due", 1.0, -1.0, true, RequestOutcome::NotDue, 1},
      {"coordinated with a file and a frame: one reading", 1.0, 0.0, true, RequestOutcome::Sent, 1},
      {"dispatcher with a file, nothing due", 2.0, -1.0, true, RequestOutcome::NotDue, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    Quiet(host);
    host.SetValue(piSetMode, row.set_mode);
    host.SetValue(piMode, row.set_mode);
    if (row.last_exchange >= 0.0) host.SetLastExchange(row.last_exchange);
    fixture::MemoryFiles files;
    if (row.with_file) {
      host.SetScheduleFile("plan.bin");
      // TableOffset 5 past the one record, no entries: record 0, state 0, all off.
      files.Put("plan.bin", {0x07, 0, 0, 0, 0, 0x00, 0x00, 0, 0, 0, 0});
    }
    exchange::FileSchedule schedule(files);
    FixedClocks clocks(kNoon);
    EXPECT_EQ(Offer(host, clocks, schedule).result.outcome, row.outcome);
    EXPECT_EQ(clocks.local_reads, 1);
    EXPECT_EQ(clocks.standard_reads, row.standard_reads);
  }
}

// A schedule file that exists but cannot be opened ends the call before anything else, even
// with a command standing and a request due.
TEST(Request, UnopenableScheduleFile) {
  HostObject host;
  Quiet(host);
  host.SetValue(piSetMode, 1.0);
  host.SetExtCommand(517.0);
  host.SetLastExchange(0.0);
  host.SetScheduleFile("busy.bin");
  fixture::MemoryFiles files;
  files.Hold("busy.bin", 32);
  exchange::FileSchedule schedule(files);
  FixedClocks clocks(kNoon);
  const auto before = host.Take();
  const Call call = Offer(host, clocks, schedule);
  EXPECT_EQ(call.result.outcome, RequestOutcome::ScheduleUnopenable);
  EXPECT_EQ(call.result.system_error, 32u);
  EXPECT_EQ(host.ChangedFields(before), Fields{});
}

TEST(Request, NoBufferFromTheHost) {
  HostObject host;
  Quiet(host);
  host.SetLastExchange(0.0);
  FixedClocks clocks(kNoon);
  exchange::NoSchedule none;
  std::int32_t length = kLengthGuard;
  std::uint8_t* null_buffer = nullptr;
  const auto before = host.Take();
  EXPECT_EQ(exchange::BuildRequest(*host.get(), &null_buffer, &length, clocks, none).outcome,
            RequestOutcome::NoBuffer);
  EXPECT_EQ(exchange::BuildRequest(*host.get(), nullptr, &length, clocks, none).outcome,
            RequestOutcome::NoBuffer);
  std::array<std::uint8_t, 256> buffer{};
  std::uint8_t* address = buffer.data();
  EXPECT_EQ(exchange::BuildRequest(*host.get(), &address, nullptr, clocks, none).outcome,
            RequestOutcome::NoBuffer);
  EXPECT_EQ(length, kLengthGuard);
  EXPECT_EQ(host.ChangedFields(before), Fields{});
}

}  // namespace
