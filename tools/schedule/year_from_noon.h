#pragma once
// The device year as its nights see it: one turn of the year from 1 January 12:00:00 to the
// same noon a year on, so that each night, from noon to noon, is whole; the night of
// 31 December ends in the first hours of the year, which the device year repeats.
#include <cstdint>
#include <vector>

#include "exchange/year_schedule.h"

namespace toran::schedule {

inline constexpr std::uint32_t kNoonSecond = 43200;

struct YearFromNoon {
  struct Change {
    std::uint64_t second;  // of the device year, kNoonSecond < second < kYearSeconds + kNoonSecond
    exchange::OutputStates outputs;
  };
  exchange::OutputStates at_start{};  // the states in force at 01.01 12:00:00
  std::vector<Change> changes;  // in order; those before 01.01 12:00:00 a year on
};

YearFromNoon FromNoon(const exchange::YearSchedule& schedule);

// The night (0 for the night of 01.01, 365 for that of 31.12) that a second of the turn from
// noon belongs to, and the second of that night counted from its noon.
inline std::uint32_t NightOf(std::uint64_t second) {
  return static_cast<std::uint32_t>((second - kNoonSecond) / 86400);
}
inline std::uint32_t SecondOfNight(std::uint64_t second) {
  return static_cast<std::uint32_t>((second - kNoonSecond) % 86400);
}

}  // namespace toran::schedule
