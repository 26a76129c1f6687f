/*
 * Converts a year schedule to its binary file and back. The file starts with the 4-byte offset of
 * the entry table; state records begin at byte 5, and the table is a count followed by one 4-byte
 * word per entry. A word keeps the start in its low 24 bits and a record number in the high 8, so
 * entries with equal states share a record. Numbers are stored low byte first.
 */
#include "tools/schedule/schedule_file.h"

#include <algorithm>
#include <map>
#include <optional>

#include "tools/schedule/device_year_moment.h"

namespace toran::tools {
namespace {

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The 64-bit offset keeps at + 4 from wrapping for a table offset near the 32-bit limit.
std::optional<std::uint32_t> U32At(std::span<const std::uint8_t> b, std::uint64_t at) {
  if (at + 4 > b.size()) return std::nullopt;
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

constexpr std::size_t kFirstRecord = 5;

// The state byte of record k, found by passing k records from offset 5.
std::optional<std::uint8_t> StateOfRecord(std::span<const std::uint8_t> b, unsigned k) {
  std::uint64_t at = kFirstRecord;
  for (unsigned i = 0; i < k; ++i) {
    if (at + 2 > b.size()) return std::nullopt;
    // A record is a state byte, a length byte and that many further bytes, so its successor is
    // found by walking, not by multiplying.
    at += 2 + b[at + 1];
  }
  if (at >= b.size()) return std::nullopt;
  return b[at];
}

}  // namespace

// Each output is a base-5 digit, 0 or 1: outputs 1 and 3 on give 1 + 25 = 26.
std::uint8_t StateValue(const OutputStates& o) {
  return static_cast<std::uint8_t>((o[0] ? 1 : 0) + (o[1] ? 5 : 0) + (o[2] ? 25 : 0));
}

// The top bit is ignored, and any digit but 0 means on, so digits 2 to 4 read as on as well.
OutputStates StatesOfValue(std::uint8_t state_byte) {
  const int v = state_byte & 0x7F;
  return {v % 5 != 0, v / 5 % 5 != 0, v / 25 % 5 != 0};
}

std::vector<std::uint8_t> CompileSchedule(const YearSchedule& schedule) {
  std::vector<std::uint8_t> values{StateValue(schedule.before)};
  // Record 0 is the state before the first entry, so an entry returning to that state reuses it.
  // Three outputs give at most 8 records, which fit the high byte.
  std::map<std::uint8_t, std::uint32_t> record_of{{values[0], 0}};
  std::vector<std::uint32_t> entries;
  for (const ScheduleEntry& e : schedule.entries) {
    const std::uint8_t v = StateValue(e.outputs);
    auto [it, added] = record_of.try_emplace(v, static_cast<std::uint32_t>(values.size()));
    if (added) values.push_back(v);
    entries.push_back((e.start & 0xFFFFFF) | it->second << 24);
  }
  const std::size_t table = kFirstRecord + 2 * values.size();
  // Zero filling leaves every record's length byte 0. With all off before and one entry turning
  // all on, there are 2 records, the table is at 5 + 4 = 9 and the file has 9 + 4 + 4 = 17 bytes.
  std::vector<std::uint8_t> out(table + 4 + 4 * entries.size(), 0);
  PutU32(out, 0, static_cast<std::uint32_t>(table));
  for (std::size_t r = 0; r < values.size(); ++r) out[kFirstRecord + 2 * r] = values[r];
  PutU32(out, table, static_cast<std::uint32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) PutU32(out, table + 4 + 4 * i, entries[i]);
  return out;
}

ReadSchedule ReadScheduleFile(std::span<const std::uint8_t> b) {
  ReadSchedule result;
  const auto table = U32At(b, 0);
  if (!table) return result.error = "shorter than its 4-byte table offset", result;
  const auto count_word = U32At(b, *table);
  if (!count_word) return result.error = "the table offset lies beyond the end of the file", result;
  const auto before = StateOfRecord(b, 0);
  if (!before) return result.error = "no state record 0", result;
  result.schedule.before = StatesOfValue(*before);

  // The count is signed: one with its top bit set is negative and reads as no entries.
  const auto count = static_cast<std::int32_t>(*count_word);
  std::map<std::uint32_t, OutputStates> by_start;  // a later entry replaces one at its start
  for (std::int32_t i = 0; i < count; ++i) {
    const auto entry = U32At(b, *table + 4 + 4ull * static_cast<std::uint32_t>(i));
    if (!entry) return result.error = "the table ends beyond the end of the file", result;
    const std::uint32_t start = *entry & 0xFFFFFF;
    const unsigned record = *entry >> 24;
    const auto state = StateOfRecord(b, record);
    // Checked before the start, so a missing record fails the file even for an entry that would
    // never apply.
    if (!state)
      return result.error = "entry " + std::to_string(i) + " names record " +
                            std::to_string(record) + " beyond the end of the file",
             result;
    if (start >= kYearUnits) {
      result.notes.push_back("entry " + std::to_string(i) + " starts after the end of the year "
                             "and never applies");
      continue;
    }
    by_start[start] = StatesOfValue(*state);
  }
  // The map hands the entries over in rising order of start, whatever their order in the file.
  for (const auto& [start, outputs] : by_start) result.schedule.entries.push_back({start, outputs});
  return result;
}

}  // namespace toran::tools
