// The exchange exports through the real DLL with the live clock and real files: the request's
// clock fields against the test's own reading of the system time and the bias, a reply for now,
// a schedule file held open by another program, a schedule file under a Cyrillic name, and the
// argument bytes each export removes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "device/catalogue.h"
#include "host_interface/date_time.h"
#include "device/win1251_text.h"
#include "platform/win32/unique_handle.h"
#include "tests/common/host_object.h"
#include "tests/wine/plugin_library.h"

namespace {

using namespace std::chrono;
using fixture::HostObject;
using wine_host::PluginLibrary;
using wine_host::Word;

// The clock fields of a request, worked out here from a UTC reading and the base bias: local
// standard time, seconds of the year counting a 29 February in every year.
struct ClockFields {
  std::uint32_t seconds_left;
  std::uint8_t year_offset;
  bool operator==(const ClockFields&) const = default;
};

sys_seconds StandardTime(const SYSTEMTIME& utc, LONG bias_minutes) {
  const sys_days day = year{utc.wYear} / utc.wMonth / utc.wDay;
  return day + hours{utc.wHour} + minutes{utc.wMinute} + seconds{utc.wSecond} -
         minutes{bias_minutes};
}

std::uint32_t DeviceSecond(sys_seconds t) {
  const year_month_day date{floor<days>(t)};
  auto s = (t - sys_days{date.year() / January / 1}).count();
  if (static_cast<int>(date.year()) % 4 != 0 && date.month() >= March) s += 86400;
  return static_cast<std::uint32_t>(s);
}

ClockFields Expected(sys_seconds t) {
  const int y = static_cast<int>(year_month_day{floor<days>(t)}.year());
  return {31622399u - DeviceSecond(t), static_cast<std::uint8_t>((y - 2000) & 0xFF)};
}

LONG BaseBias() {
  TIME_ZONE_INFORMATION zone;
  GetTimeZoneInformation(&zone);
  return zone.Bias;
}

double LocalDateTime() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  const sys_days day = year{st.wYear} / st.wMonth / st.wDay;
  return toran::ToDateTime(day + hours{st.wHour} + minutes{st.wMinute} + seconds{st.wSecond} +
                           milliseconds{st.wMilliseconds});
}

class Exchange : public ::testing::Test {
 protected:
  PluginLibrary dll;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(300, 0xCC);
  std::uint8_t* buffer_address = buffer.data();
  std::int32_t length = -1;

  void SetUp() override { ASSERT_TRUE(dll.loaded()) << "toran_01_razid.dll not found"; }

  // A request due at once: address "12", object 5, dispatcher mode with outputs 1 and 3.
  static void Due(HostObject& host) {
    host.SetAddress("12");
    host.SetNumber(5);
    host.SetPollPeriod(1.0 / 1440);
    host.SetLastExchange(0.0);
    host.SetSetting(toran::device::piLinkFailures, 3.0);
    host.SetValue(toran::device::piLinkFailures, 0.0);
    host.SetValue(toran::device::piSetMode, 2.0);
    host.SetValue(toran::device::piSetOut1, 1.0);
    host.SetValue(toran::device::piSetOut2, 0.0);
    host.SetValue(toran::device::piSetOut3, 1.0);
  }

  wine_host::CallOutcome ConvertToOut(HostObject& host) {
    return dll.Call("ConvertToOut", {Word(host.get()), Word(&buffer_address), Word(&length)});
  }
};

// The frame's clock fields come from local standard time; the test reads UTC and the bias
// around the call and accepts either reading, for a second may tick in between.
TEST_F(Exchange, RequestCarriesLocalStandardTime) {
  HostObject host;
  Due(host);
  const LONG bias = BaseBias();
  SYSTEMTIME before, after;
  GetSystemTime(&before);
  const double local_before = LocalDateTime();
  const auto out = ConvertToOut(host);
  const double local_after = LocalDateTime();
  GetSystemTime(&after);

  EXPECT_EQ(out.removed, 12);
  ASSERT_EQ(static_cast<std::int32_t>(out.eax), -1);
  ASSERT_EQ(length, 15);
  const std::uint8_t head[] = {0x0E, 0x02, 0x31, 0x32, 0x05, 0x00, 0x00, 0x22};
  EXPECT_EQ(std::memcmp(buffer.data(), head, sizeof head), 0);
  EXPECT_EQ(buffer[13], 0xA2);
  EXPECT_EQ(buffer[14], 0x01);
  EXPECT_EQ(buffer[15], 0xCC);  // nothing past the frame
  std::uint32_t seconds_left;
  std::memcpy(&seconds_left, &buffer[8], 4);
  const ClockFields sent{seconds_left, buffer[12]};
  const ClockFields early = Expected(StandardTime(before, bias));
  const ClockFields late = Expected(StandardTime(after, bias));
  EXPECT_TRUE(sent == early || sent == late)
      << "sent " << sent.seconds_left << "/" << int{sent.year_offset} << ", expected "
      << early.seconds_left << " or " << late.seconds_left << "/" << int{early.year_offset};
  // LastExchange is the local date-time of the call.
  EXPECT_GE(host.LastExchange(), local_before);
  EXPECT_LE(host.LastExchange(), local_after);
  EXPECT_EQ(host.Value(toran::device::piLinkFailures), 1.0);
}

// A cabinet whose clock is set to local standard time now replies; the decoded piTime is that
// time, whichever season the host's clock is in.
TEST_F(Exchange, ReplyForNow) {
  SYSTEMTIME utc;
  GetSystemTime(&utc);
  const sys_seconds now = StandardTime(utc, BaseBias());
  const std::uint32_t seconds_left = 31622400u - DeviceSecond(now);
  const int y = static_cast<int>(year_month_day{floor<days>(now)}.year());
  std::vector<std::uint8_t> reply = {
      0,    0, 0, 0, 0, 0x22, 0, 0, 0, 0, static_cast<std::uint8_t>(y - 2000),
      0x82, 0, 0, 0, 0, 0,    0, 0, 0};
  std::memcpy(&reply[6], &seconds_left, 4);
  HostObject host;
  host.SetValue(toran::device::piSetMode, 2.0);
  host.SetValue(toran::device::piLinkFailures, 2.0);
  const auto in = dll.Call("ConvertToIn", {Word(host.get()), Word(reply.data()),
                                           Word(static_cast<std::int32_t>(reply.size()))});
  EXPECT_EQ(in.removed, 12);
  EXPECT_EQ(in.eax & 0xFF, 255u);
  EXPECT_NEAR(host.Value(toran::device::piTime), toran::ToDateTime(now), 1e-3 / 86400);
  EXPECT_EQ(host.Value(toran::device::piMode), 2.0);
  EXPECT_EQ(host.Value(toran::device::piOut1), 1.0);
  EXPECT_EQ(host.Value(toran::device::piLinkFailures), 0.0);
  EXPECT_NEAR(host.LastExchange(), LocalDateTime(), 5.0 / 86400);

  // A short reply is refused: only the failure count is written.
  host.SetValue(toran::device::piLinkFailures, 2.0);
  const auto before = host.Take();
  const auto short_reply =
      dll.Call("ConvertToIn", {Word(host.get()), Word(reply.data()), Word(19)});
  EXPECT_EQ(short_reply.removed, 12);
  EXPECT_EQ(short_reply.eax & 0xFF, 0u);
  EXPECT_EQ(host.ChangedFields(before), std::set<std::string>{"piLinkFailures.Value"});
}

// A schedule file in which record 0 (state 124: all on) applies all year.
const std::vector<std::uint8_t> kAllOnFile = {0x07, 0, 0, 0, 0, 0x7C, 0x00, 0, 0, 0, 0};

std::wstring TempFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, path);
  return std::wstring(path, n);
}

// The path as the host keeps it: Windows-1251 bytes.
std::string HostPath(const std::wstring& path) {
  std::string bytes(path.size() * 2 + 1, '\0');
  const int n = WideCharToMultiByte(1251, 0, path.data(), static_cast<int>(path.size()),
                                    bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(static_cast<std::size_t>(n));
  return bytes;
}

void WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
  toran::platform::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  DWORD written = 0;
  ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  file.reset();
  ASSERT_EQ(written, bytes.size());
}

// The file exists but another program holds it open without sharing: no frame, the record as
// it was, and the system's reason in the thread's last error.
TEST_F(Exchange, ScheduleFileHeldOpen) {
  const std::wstring path = TempFolder() + L"toran_schedule_held.bin";
  WriteWholeFile(path, kAllOnFile);
  toran::platform::UniqueFile held(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);

  HostObject host;
  Due(host);
  host.SetValue(toran::device::piSetMode, 1.0);
  host.SetExtCommand(517.0);
  host.SetScheduleFile(HostPath(path));
  const auto before = host.Take();
  SetLastError(0);
  const auto out = ConvertToOut(host);
  const DWORD error = GetLastError();
  held.reset();

  EXPECT_EQ(out.removed, 12);
  EXPECT_EQ(out.eax, 0u);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(host.ChangedFields(before), std::set<std::string>{});
  EXPECT_EQ(length, -1);
  EXPECT_EQ(buffer[0], 0xCC);

  // Released, the same file is read and the request goes out with its outputs.
  const auto again = ConvertToOut(host);
  EXPECT_EQ(static_cast<std::int32_t>(again.eax), -1);
  DeleteFileW(path.c_str());
}

// The path is Windows-1251 text, converted with that code page whatever the system's ANSI one.
TEST_F(Exchange, CyrillicSchedulePath) {
  const std::wstring folder = TempFolder() + L"\u0413\u0440\u0430\u0444\u0438\u043A";  // График
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring path = folder +
                            L"\\\u0440\u0430\u0441\u043F\u0438\u0441\u0430\u043D"
                            L"\u0438\u0435.bin";  // расписание.bin
  WriteWholeFile(path, kAllOnFile);

  HostObject host;
  Due(host);
  host.SetValue(toran::device::piSetMode, 1.0);
  host.SetValue(toran::device::piMode, 1.0);
  host.SetValue(toran::device::piSetOut1, 0.0);
  host.SetValue(toran::device::piSetOut2, 0.0);
  host.SetValue(toran::device::piSetOut3, 0.0);
  const std::string host_path = HostPath(path);
  ASSERT_NE(host_path.find(toran::device::win1251(u8"расписание").view()), std::string::npos);
  host.SetScheduleFile(host_path);
  const auto out = ConvertToOut(host);
  EXPECT_EQ(static_cast<std::int32_t>(out.eax), -1);
  EXPECT_EQ(host.Value(toran::device::piSetOut1), 1.0);
  EXPECT_EQ(host.Value(toran::device::piSetOut2), 1.0);
  EXPECT_EQ(host.Value(toran::device::piSetOut3), 1.0);
  EXPECT_EQ(buffer[13], 0xE1);  // coordinated, all three outputs on
  DeleteFileW(path.c_str());
  RemoveDirectoryW(folder.c_str());
}

// GetLastError after ConvertToOut is the system's reason for an unopenable schedule file and 0
// after every other call, whatever the thread's last error was before.
TEST_F(Exchange, LastErrorIsClearedButForAnUnopenableScheduleFile) {
  const std::wstring applied_path = TempFolder() + L"toran_schedule_last_error.bin";
  WriteWholeFile(applied_path, kAllOnFile);
  const struct {
    const char* name;
    double set_mode, last_exchange;
    std::string schedule;
    std::int32_t result;
  } kRows[] = {
      {"nothing due", 2.0, LocalDateTime(), "", 0},
      {"a frame built", 2.0, 0.0, "", -1},
      {"coordinated, the schedule file missing, nothing due", 1.0, LocalDateTime(),
       HostPath(TempFolder() + L"toran_no_such_schedule.bin"), 0},
      {"coordinated, the schedule applied, nothing due", 1.0, LocalDateTime(),
       HostPath(applied_path), 0},
      {"coordinated, the schedule applied, a frame built", 1.0, 0.0, HostPath(applied_path), -1},
      {"independent mode", 3.0, 0.0, "", 0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    Due(host);
    host.SetValue(toran::device::piSetMode, row.set_mode);
    host.SetValue(toran::device::piMode, row.set_mode);
    host.SetLastExchange(row.last_exchange);
    host.SetScheduleFile(row.schedule);
    SetLastError(12345);
    const auto out = ConvertToOut(host);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(static_cast<std::int32_t>(out.eax), row.result);
  }
  toran::platform::UniqueFile held(CreateFileW(applied_path.c_str(), GENERIC_READ, 0, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);
  HostObject host;
  Due(host);
  host.SetValue(toran::device::piSetMode, 1.0);
  host.SetScheduleFile(HostPath(applied_path));
  SetLastError(12345);
  ConvertToOut(host);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  held.reset();
  DeleteFileW(applied_path.c_str());
}

// The record in coordinated mode with every output commanded off, due for a request.
void CoordinatedAllOff(HostObject& host, std::string_view schedule) {
  host.SetValue(toran::device::piSetMode, 1.0);
  host.SetValue(toran::device::piSetOut1, 0.0);
  host.SetValue(toran::device::piSetOut2, 0.0);
  host.SetValue(toran::device::piSetOut3, 0.0);
  host.SetScheduleFile(schedule);
}

// A named pipe named as the schedule file is no schedule file: nothing is applied, the request
// goes out, and the call leaves no error.
TEST_F(Exchange, PipeAsScheduleFileIsNoScheduleFile) {
  const wchar_t* pipe_name = L"\\\\.\\pipe\\toran_schedule_pipe";
  const toran::platform::UniqueFile pipe(CreateNamedPipeW(
      pipe_name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_NOWAIT, 4, 512, 512, 0, nullptr));
  ASSERT_TRUE(pipe);
  HostObject host;
  Due(host);
  CoordinatedAllOff(host, HostPath(pipe_name));
  SetLastError(12345);
  const auto out = ConvertToOut(host);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(static_cast<std::int32_t>(out.eax), -1);
  EXPECT_EQ(buffer[13], 0x01);  // coordinated, every output off: nothing was applied
}

// A device named as the schedule file is no schedule file either, and does not silence the
// object with an error.
TEST_F(Exchange, DeviceAsScheduleFileIsNoScheduleFile) {
  for (const char* path : {"CON", "CONIN$", "NUL", "COM1"}) {
    SCOPED_TRACE(path);
    HostObject host;
    Due(host);
    CoordinatedAllOff(host, path);
    SetLastError(12345);
    const auto out = ConvertToOut(host);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(static_cast<std::int32_t>(out.eax), -1);
    EXPECT_EQ(buffer[13], 0x01);
  }
}

}  // namespace
