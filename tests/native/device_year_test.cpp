// The byte readers and the device-year arithmetic shared by the request, the reply decoder and
// the schedule: a wrong leap-day rule or an off-by-one in the year's base shifts every frame.
#include "exchange/device_year.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <vector>

#include "exchange/byte_order.h"

namespace {

using namespace std::chrono;
using namespace toran::exchange;

sys_seconds At(year_month_day day, int h = 0, int m = 0, int s = 0) {
  return sys_days{day} + hours{h} + minutes{m} + seconds{s};
}

// Fields that do not lie wholly within the bytes give no value; nothing reads past the end.
TEST(ByteOrder, ShortInputIsAResult) {
  const std::vector<std::uint8_t> bytes = {0x3F, 0x03, 0x07, 0x01, 0xA2};
  const std::span<const std::uint8_t> all(bytes);
  EXPECT_EQ(u32le(all, 0), 0x0107033Fu);
  EXPECT_EQ(u32le(all, 1), 0xA2010703u);
  EXPECT_EQ(u32le(all, 2), std::nullopt);
  EXPECT_EQ(u16le(all, 3), 0xA201u);
  EXPECT_EQ(u16le(all, 4), std::nullopt);
  EXPECT_EQ(u8(all, 4), 0xA2u);
  EXPECT_EQ(u8(all, 5), std::nullopt);
  EXPECT_EQ(u32le(all, static_cast<std::size_t>(-1)), std::nullopt);  // no wrap of offset + 4
  EXPECT_EQ(u16le({}, 0), std::nullopt);

  std::array<std::uint8_t, 6> out{};
  PutU16le(std::span(out).first<2>(), 0xFFFF);
  PutU32le(std::span(out).subspan<2, 4>(), 0x0107033F);
  EXPECT_EQ(out, (std::array<std::uint8_t, 6>{0xFF, 0xFF, 0x3F, 0x03, 0x07, 0x01}));
}

TEST(DeviceYear, RequestClockFields) {
  struct Row {
    const char* name;
    sys_seconds at;
    std::uint32_t seconds_left;
    std::uint8_t year_offset;
  } rows[] = {
      {"1 January 2025 00:00:00", At(2025y / 1 / 1), 31622399, 25},
      {"31 December 2025 23:59:59", At(2025y / 12 / 31, 23, 59, 59), 0, 25},
      {"31 December 2024 23:59:59 (leap year)", At(2024y / 12 / 31, 23, 59, 59), 0, 24},
      {"28 February 2025 23:59:59", At(2025y / 2 / 28, 23, 59, 59), 31622399 - 59 * 86400 + 1, 25},
      {"1 March 2025: the device's 29 February passed", At(2025y / 3 / 1), 31622399 - 60 * 86400,
       25},
      {"1 March 2024: the same count", At(2024y / 3 / 1), 31622399 - 60 * 86400, 24},
      {"15 June 2025 12:00:00", At(2025y / 6 / 15, 12), 17236799, 25},
      {"2100 is divisible by 4: no day added", At(2100y / 3 / 1), 31622399 - 59 * 86400, 100},
      {"2255", At(2255y / 1 / 1), 31622399, 255},
      {"2256 wraps to YearOffset 0", At(2256y / 1 / 1), 31622399, 0},
      {"1999 gives 255", At(1999y / 1 / 1), 31622399, 255},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RequestSecondsLeft(row.at), row.seconds_left);
    EXPECT_EQ(YearOffset(row.at), row.year_offset);
  }
  // From 28 February 23:59:59 to 1 March 00:00:00 of 2025 the count drops by a day and a second.
  EXPECT_EQ(
      RequestSecondsLeft(At(2025y / 2 / 28, 23, 59, 59)) - RequestSecondsLeft(At(2025y / 3 / 1)),
      86401u);
}

TEST(DeviceYear, ScheduleTime) {
  struct Row {
    const char* name;
    sys_seconds at;
    std::uint32_t t;
  } rows[] = {
      {"1 January 00:00:00", At(2025y / 1 / 1), 0},
      {"1 January 00:00:01 (halves drop)", At(2025y / 1 / 1, 0, 0, 1), 0},
      {"15 June 2025 12:00:00", At(2025y / 6 / 15, 12), 7192800},
      {"15 June 2024 12:00:00: the same t", At(2024y / 6 / 15, 12), 7192800},
      {"15 June 2025 11:59:58", At(2025y / 6 / 15, 11, 59, 58), 7192799},
      {"31 December 23:59:59", At(2025y / 12 / 31, 23, 59, 59), 31622400 / 2 - 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ScheduleTime(row.at), row.t);
  }
}

}  // namespace
