#pragma once
// Moments of the device year as people write them: "DD.MM HH:MM:SS". The device year has 366
// days in every year (a 29 February in each), so a moment names the same second of the
// schedule in every year; the schedule counts it in 2-second units.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace toran::tools {

inline constexpr std::uint32_t kYearSeconds = 31622400;
inline constexpr std::uint32_t kYearUnits = kYearSeconds / 2;  // 2-second units of the schedule

// Seconds since 1 January 00:00:00 of "DD.MM HH:MM:SS" (the seconds may be left out); nothing,
// with the reason in *error, for a text that is no moment of the device year.
std::optional<std::uint32_t> ParseMoment(std::string_view text, std::string* error);

// "DD.MM HH:MM:SS" of a second of the device year (below kYearSeconds).
std::string MomentText(std::uint32_t seconds);

// The second of the device year at a reading of local standard time: the seconds since
// 1 January 00:00:00, with one day more from 1 March on in a year not divisible by 4.
std::uint32_t DeviceYearSecond(std::chrono::sys_seconds local_standard);

}  // namespace toran::tools
