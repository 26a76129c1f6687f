#pragma once
// The text form of a year schedule, as the schedule tool reads and writes it.
//
// One item a line; "#" starts a comment; blank lines are ignored:
//   before 0 0 0              states from 1 January 00:00:00 until the first entry (default off)
//   15.06 12:00:00  1 1 0     from this moment of the device year on: output 1 on, 2 on, 3 off
// Moments are local standard time (no daylight saving) in the device year, which has a
// 29 February in every year; seconds are even (the cabinet counts 2-second steps) and may be
// left out ("15.06 12:00"). Moments stand in strictly increasing order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/device_year_moment.h"
#include "exchange/year_schedule.h"

namespace toran::schedule {

// Why a text is no moment, in the user's language ("no such day in that month").
std::string MomentProblemText(exchange::MomentProblem problem);

struct LineError {
  int line = 0;  // 1-based
  std::string message;
};

struct ParsedSchedule {
  std::optional<exchange::YearSchedule> schedule;  // only when there are no errors
  std::vector<LineError> errors;
};

ParsedSchedule ParseScheduleText(std::string_view text);

// The text form. With now (2-second units), the item that applies then carries the comment
// "# applies now" in the user's language.
std::string FormatScheduleText(const exchange::YearSchedule& schedule,
                               std::optional<std::uint32_t> now = std::nullopt);

// What a valid schedule does that its writer hardly meant: no switching moment at all (an
// empty text: the outputs stay as "before" says all year), or no output ever on. Empty when
// there is nothing to say.
std::vector<std::string> ScheduleWarnings(const exchange::YearSchedule& schedule);

}  // namespace toran::schedule
