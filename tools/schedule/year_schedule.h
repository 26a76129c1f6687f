#pragma once
// A year schedule of a cabinet as the schedule tool reads and writes it: what applies before
// the first entry of the year, and entries in increasing order of their start, each with the
// states of outputs 1, 2 and 3 from that moment on.
//
// Text form, one item a line; "#" starts a comment; blank lines are ignored:
//   before 0 0 0              states from 1 January 00:00:00 until the first entry (default off)
//   15.06 12:00:00  1 1 0     from this moment of the device year on: output 1 on, 2 on, 3 off
// Moments are local standard time (no daylight saving) in the device year, which has a
// 29 February in every year; seconds are even (the cabinet counts 2-second steps) and may be
// left out ("15.06 12:00"). Moments stand in strictly increasing order.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toran::tools {

using OutputStates = std::array<bool, 3>;

struct ScheduleEntry {
  std::uint32_t start = 0;  // 2-second units since 1 January 00:00:00 of the device year
  OutputStates outputs{};
  bool operator==(const ScheduleEntry&) const = default;
};

struct YearSchedule {
  OutputStates before{};               // applies while no entry has started
  std::vector<ScheduleEntry> entries;  // strictly increasing starts, all below kYearUnits
  bool operator==(const YearSchedule&) const = default;
};

struct LineError {
  int line = 0;  // 1-based
  std::string message;
};

struct ParsedSchedule {
  std::optional<YearSchedule> schedule;  // only when there are no errors
  std::vector<LineError> errors;
};

ParsedSchedule ParseScheduleText(std::string_view text);

// The text form. With now (2-second units), the item that applies then carries the comment
// "# applies now".
std::string FormatScheduleText(const YearSchedule& schedule,
                               std::optional<std::uint32_t> now = std::nullopt);

// The entry in force at t (2-second units): the one with the latest start not after t; nothing
// when "before" applies.
std::optional<std::size_t> EntryInForce(const YearSchedule& schedule, std::uint32_t t);
OutputStates StatesInForce(const YearSchedule& schedule, std::uint32_t t);

// What a valid schedule does that its writer hardly meant: no switching moment at all (an
// empty text: the outputs stay as "before" says all year), or no output ever on. Empty when
// there is nothing to say.
std::vector<std::string> ScheduleWarnings(const YearSchedule& schedule);

}  // namespace toran::tools
