#pragma once
// The host's date-time: a double counting days since 30 December 1899 00:00, local time; the
// fraction is the time of day (0.5 is noon). Conversions go through the standard civil
// calendar, on whole days, with no time zone: a std::chrono::sys_time here is a wall-clock
// reading of whichever clock it came from, not a UTC instant.
#include <chrono>
#include <cmath>
#include <optional>

namespace toran {

using DateTime = double;

inline constexpr std::chrono::sys_days kDateTimeEpoch =
    std::chrono::year{1899} / std::chrono::December / 30;

inline constexpr double kSecondsPerDay = 86400.0;

// A wall-clock reading to the millisecond as a date-time. Before the epoch the whole part
// still names the day and the fraction the time of day: 29 December 1899 06:00 is -1.25.
inline DateTime ToDateTime(std::chrono::sys_time<std::chrono::milliseconds> t) {
  const auto since = t - kDateTimeEpoch;
  const auto days = std::chrono::floor<std::chrono::days>(since);
  const double fraction = std::chrono::duration<double>(since - days).count() / kSecondsPerDay;
  const double day = static_cast<double>(days.count());
  return day >= 0.0 ? day + fraction : day - fraction;
}

inline DateTime ToDateTime(std::chrono::sys_days d) {
  return static_cast<double>((d - kDateTimeEpoch).count());
}

// A date-time as a wall-clock reading to the millisecond (rounded to the nearest): the whole
// part is the day, the fraction (taken without its sign) the time of day, so -0.75 is
// 30 December 1899 18:00. Nothing for NaN, infinities, and days outside years 1 to 9999,
// which no platform conversion accepts.
inline std::optional<std::chrono::sys_time<std::chrono::milliseconds>> FromDateTime(DateTime v) {
  // 1 January 0001 is day -693593, 31 December 9999 day 2958465.
  if (!std::isfinite(v) || v <= -693594.0 || v >= 2958466.0) return std::nullopt;
  const double day = std::trunc(v);
  const auto ms =
      static_cast<long long>(std::llround(std::fabs(v - day) * kSecondsPerDay * 1000.0));
  auto t = kDateTimeEpoch + std::chrono::days{static_cast<long long>(day)} +
           std::chrono::milliseconds{ms};
  // A fraction that rounds up to a whole day must not carry the date past 9999.
  if (std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(t)}.year() >
      std::chrono::year{9999})
    return std::nullopt;
  return t;
}

}  // namespace toran
