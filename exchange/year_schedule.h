#pragma once
// A year schedule of a cabinet as a value: what applies before the first entry of the year,
// and entries in increasing order of their start, each with the states of outputs 1, 2 and 3
// from that moment on. The schedule file (exchange/schedule_file.h) and the tools' text form
// are two ways of writing it.
#include <array>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <vector>

namespace toran::exchange {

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

// The entry in force at t (2-second units): the one with the latest start not after t; nothing
// when "before" applies.
std::optional<std::size_t> EntryInForce(const YearSchedule& schedule, std::uint32_t t);
OutputStates StatesInForce(const YearSchedule& schedule, std::uint32_t t);

}  // namespace toran::exchange
