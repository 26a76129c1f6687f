#pragma once
// The schedule file read the plain way: the whole file in memory, every value taken where the
// file's layout puts it, nothing when the file ends before a value that is needed.
#include <cstdint>
#include <optional>
#include <vector>

#include "tests/fuzz/oracle/calendar.h"

namespace oracle {

inline std::optional<std::uint32_t> Word(const std::vector<std::uint8_t>& file, std::uint64_t at) {
  if (at + 4 > file.size()) return std::nullopt;
  return static_cast<std::uint32_t>(file[at]) | file[at + 1] << 8 | file[at + 2] << 16 |
         static_cast<std::uint32_t>(file[at + 3]) << 24;
}

// The schedule's time of a local-standard-time reading, in 2-second units of the device year.
inline std::uint32_t ScheduleTime(const Reading& r) {
  std::int64_t s = (DayOfYear(r.date) - 1) * std::int64_t{86400} + r.second_of_day;
  std::int64_t t = s / 2;
  if (r.date.year % 4 != 0 && r.date.month >= 3) t += 43200;
  return static_cast<std::uint32_t>(t);
}

// The state value in force at t.
inline std::optional<std::uint8_t> PlainStateValue(const std::vector<std::uint8_t>& file,
                                                   std::uint32_t t) {
  const auto table = Word(file, 0);
  if (!table) return std::nullopt;
  const auto count = Word(file, *table);
  if (!count) return std::nullopt;
  std::uint32_t best = 0;
  for (std::int64_t i = 0; i < static_cast<std::int32_t>(*count); ++i) {
    const auto entry = Word(file, *table + 4 + 4 * static_cast<std::uint64_t>(i));
    if (!entry) return std::nullopt;
    const std::uint32_t start = *entry & 0xFFFFFF;
    if (start <= t && start >= (best & 0xFFFFFF)) best = *entry;
  }
  std::uint64_t at = 5;
  for (unsigned k = 0; k < (best >> 24); ++k) {
    if (at + 1 >= file.size()) return std::nullopt;
    at += 2 + file[at + 1];
  }
  if (at >= file.size()) return std::nullopt;
  return static_cast<std::uint8_t>(file[at] & 0x7F);
}

// The three commanded outputs of a state value: its base-5 digits, 0 off and 1 to 4 on.
struct Outputs {
  double out1, out2, out3;
};
inline Outputs StateOutputs(std::uint8_t value) {
  return {value % 5 != 0 ? 1.0 : 0.0, value / 5 % 5 != 0 ? 1.0 : 0.0,
          value / 25 % 5 != 0 ? 1.0 : 0.0};
}

}  // namespace oracle
