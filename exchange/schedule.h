#pragma once
// The year schedule of coordinated mode, as pieces over memory: what a reader of the file and
// a tool that writes or checks one have in common. Nothing here reads a file or a clock.
//
// The file: TableOffset (u32le) at 0, one byte not read, the state records from offset 5 on;
// at TableOffset the signed EntryCount (u32le) and then the entries (u32le each): bits 0 to 23
// the start time in 2-second units of the device year, bits 24 to 31 the state record. A state
// record is its state byte (bits 0 to 6 the value), a length n and n bytes not read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "exchange/device_year.h"  // ScheduleTime(): the current time t of the schedule

namespace toran::exchange {

inline constexpr std::size_t kScheduleRecordsOffset = 5;
// The records a schedule can name (record numbers are 8 bits) span at most this many bytes of
// the file: up to the state byte of record 255 after 255 records of 2 + 255 bytes.
inline constexpr std::size_t kScheduleRecordsEnd = kScheduleRecordsOffset + 255 * 257 + 1;

inline constexpr std::uint32_t EntryStart(std::uint32_t entry) {
  return entry & 0x00FFFFFF;
}
inline constexpr std::uint8_t EntryRecord(std::uint32_t entry) {
  return static_cast<std::uint8_t>(entry >> 24);
}

// Whether entry takes over from best at time t: it starts at or before t and no earlier than
// best, so among equal start times the later in the table wins. Comparisons are unsigned.
inline constexpr bool EntryTakesOver(std::uint32_t entry, std::uint32_t best, std::uint32_t t) {
  return EntryStart(entry) <= t && EntryStart(entry) >= EntryStart(best);
}

// The entry in force at t: the latest start not after t, the last of equal ones; 0 (start 0,
// record 0) when none starts at or before t. `best` carries the choice over from an earlier
// part of the same table, so a table can be passed in pieces.
inline std::uint32_t ChooseEntry(std::span<const std::uint32_t> entries, std::uint32_t t,
                                 std::uint32_t best = 0) {
  for (const std::uint32_t entry : entries)
    if (EntryTakesOver(entry, best, t)) best = entry;
  return best;
}

// The same over the table's bytes as they stand in the file (little-endian entries); a trailing
// part of an entry is ignored. The reader's path, written for speed; ChooseEntry is its plain
// definition.
std::uint32_t ChooseEntryInBytes(std::span<const std::uint8_t> table, std::uint32_t t,
                                 std::uint32_t best = 0);

// The state value (bits 0 to 6 of the state byte) of record k in the file's bytes from offset
// 0, or nothing when the bytes end before it (or before a record passed on the way).
std::optional<std::uint8_t> FindStateValue(std::span<const std::uint8_t> file, std::uint8_t k);

// A state value as the three commanded outputs: base-5 digits, output 1 the lowest; a digit of
// 0 is off, 1 to 4 on.
struct ScheduledOutputs {
  bool out1 = false, out2 = false, out3 = false;
};
inline constexpr ScheduledOutputs OutputsOfStateValue(std::uint8_t value) {
  return {value % 5 != 0, value / 5 % 5 != 0, value / 25 % 5 != 0};
}

}  // namespace toran::exchange
