#pragma once
// The cabinet's year: every year counts 366 days (31622400 seconds), with a 29 February in
// every year, so in a year whose number is not divisible by 4 the device runs one day ahead of
// the calendar from 1 March on. No other leap-year rule is used. The request's clock fields and
// the schedule count this year from a local-standard-time reading; the reply decoder turns the
// cabinet's count back into a host date-time.
#include <chrono>
#include <cstdint>

#include "host_interface/date_time.h"

namespace toran::exchange {

inline constexpr std::uint32_t kDeviceYearSeconds = 31622400;
// A request counts the seconds left from 31622399, so that 31 December 23:59:59 gives 0.
inline constexpr std::uint32_t kRequestSecondsLeftBase = 31622399;

// Whole seconds since 1 January 00:00:00 of the reading's year, plus one day in a year not
// divisible by 4 from 1 March on: 0 to 31622399.
std::uint32_t DeviceYearSecond(std::chrono::sys_seconds local_standard);

// The request's SecondsLeft: 31622399 minus the device-year second.
std::uint32_t RequestSecondsLeft(std::chrono::sys_seconds local_standard);

// The frames' YearOffset: (year - 2000) mod 256.
std::uint8_t YearOffset(std::chrono::sys_seconds local_standard);

// The schedule's current time t in 2-second units of the device year: 0 to 15811199.
std::uint32_t ScheduleTime(std::chrono::sys_seconds local_standard);

// The reply's clock as a date-time: 1 January of 2000 + year_offset, plus the seconds gone
// (31622400 - seconds_left, in unsigned 32-bit arithmetic, so a count above 31622400 wraps to a
// very large one), less one day when the host's own date (host_today, not the decoded one)
// falls in a year not divisible by 4 on or after 1 March. No time-zone shift is applied.
DateTime DecodedDeviceClock(std::uint8_t year_offset, std::uint32_t seconds_left,
                            std::chrono::year_month_day host_today);

}  // namespace toran::exchange
