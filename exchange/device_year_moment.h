#pragma once
// Moments of the device year as people write them: "DD.MM HH:MM:SS". The device year has 366
// days in every year (a 29 February in each), so a moment names the same second of the
// schedule in every year; the schedule counts it in 2-second units.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/device_year.h"

namespace toran::exchange {

inline constexpr std::uint32_t kYearSeconds = exchange::kDeviceYearSeconds;
inline constexpr std::uint32_t kYearUnits = kYearSeconds / 2;  // 2-second units of the schedule

// Seconds since 1 January 00:00:00 of "DD.MM HH:MM:SS" (the seconds may be left out); nothing,
// with the reason in *error, for a text that is no moment of the device year.
std::optional<std::uint32_t> ParseMoment(std::string_view text, std::string* error);

// Why a text is no moment, for a tool that tells it in its user's language.
enum class MomentProblem { kNone, kForm, kNoSuchMonth, kNoSuchDay, kNoSuchTime, kOddSecond };

// ParseMoment with the reason as a MomentProblem.
std::optional<std::uint32_t> ReadMoment(std::string_view text, MomentProblem* problem);

// "DD.MM HH:MM:SS" of a second of the device year (below kYearSeconds).
std::string MomentText(std::uint32_t seconds);

}  // namespace toran::exchange
