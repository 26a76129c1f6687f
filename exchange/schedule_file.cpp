#include "exchange/schedule_file.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "exchange/byte_order.h"
#include "exchange/schedule.h"
#include "exchange/device_year_moment.h"

namespace toran::exchange {
namespace {

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  exchange::PutU32le(std::span<std::uint8_t>(out).subspan(at).first<4>(), v);
}

}  // namespace

std::vector<std::uint8_t> EncodeScheduleFile(std::span<const StateRecord> records,
                                             std::span<const std::uint32_t> entries,
                                             std::size_t table_offset) {
  std::vector<std::uint8_t> out(exchange::kScheduleRecordsOffset, 0);
  for (const StateRecord& r : records) {
    out.push_back(r.state);
    out.push_back(r.extra);
    out.resize(out.size() + r.extra, 0);
  }
  const std::size_t table = std::max(table_offset, out.size());
  // Sized in full before any PutU32, which writes only within existing bytes: one record with
  // extra 0 ends at 7, so two entries give 7 + 4 + 8 = 19 bytes.
  out.resize(table + 4 + 4 * entries.size(), 0);
  PutU32(out, 0, static_cast<std::uint32_t>(table));
  PutU32(out, table, static_cast<std::uint32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) PutU32(out, table + 4 + 4 * i, entries[i]);
  return out;
}

std::uint8_t StateValue(const OutputStates& o) {
  // Outputs 1 and 3 on give 1 + 25 = 26; all three give 31, so bit 7 stays clear.
  return static_cast<std::uint8_t>((o[0] ? 1 : 0) + (o[1] ? 5 : 0) + (o[2] ? 25 : 0));
}

OutputStates StatesOfValue(std::uint8_t state_byte) {
  const exchange::ScheduledOutputs o = exchange::OutputsOfStateValue(state_byte & 0x7F);
  return {o.out1, o.out2, o.out3};
}

std::vector<std::uint8_t> CompileSchedule(const YearSchedule& schedule) {
  std::vector<StateRecord> records{{StateValue(schedule.before)}};
  // Seeded with record 0, so an entry whose state equals "before" reuses that record.
  std::map<std::uint8_t, std::uint32_t> record_of{{records[0].state, 0}};
  std::vector<std::uint32_t> entries;
  for (const ScheduleEntry& e : schedule.entries) {
    const std::uint8_t v = StateValue(e.outputs);
    auto [it, added] = record_of.try_emplace(v, static_cast<std::uint32_t>(records.size()));
    if (added) records.push_back({v});
    // Three outputs make at most eight distinct states, so the record number fits the top byte:
    // start 10 with record 2 becomes 0x0200000A.
    entries.push_back((e.start & 0xFFFFFF) | it->second << 24);
  }
  return EncodeScheduleFile(records, entries);
}

ReadSchedule ReadScheduleFile(std::span<const std::uint8_t> b) {
  ReadSchedule result;
  const auto table = exchange::u32le(b, 0);
  const auto refuse = [&result](ScheduleFileProblem problem, std::string error) {
    result.problem = problem;
    result.error = std::move(error);
    return result;
  };
  if (!table) return refuse(ScheduleFileProblem::kShorterThanOffset, "shorter than its 4-byte table offset");
  const auto count_word = exchange::u32le(b, *table);
  if (!count_word)
    return refuse(ScheduleFileProblem::kOffsetBeyond, "the table offset lies beyond the end of the file");
  const auto before = exchange::FindStateValue(b, 0);
  if (!before) return refuse(ScheduleFileProblem::kNoRecord0, "no state record 0");
  result.schedule.before = StatesOfValue(*before);

  const auto count = static_cast<std::int32_t>(*count_word);
  std::map<std::uint32_t, OutputStates> by_start;  // a later entry replaces one at its start
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint64_t at = *table + 4 + 4ull * static_cast<std::uint32_t>(i);
    const auto entry =
        at < b.size() ? exchange::u32le(b, static_cast<std::size_t>(at)) : std::nullopt;
    if (!entry)
      return refuse(ScheduleFileProblem::kTableBeyond, "the table ends beyond the end of the file");
    const std::uint32_t start = exchange::EntryStart(*entry);
    const std::uint8_t record = exchange::EntryRecord(*entry);
    const auto state = exchange::FindStateValue(b, record);
    if (!state) {
      result.problem_entry = static_cast<std::uint32_t>(i), result.problem_record = record;
      return refuse(ScheduleFileProblem::kRecordBeyond,
                    "entry " + std::to_string(i) + " names record " + std::to_string(record) +
                        " beyond the end of the file");
    }
    if (start >= kYearUnits) {
      result.notes.push_back("entry " + std::to_string(i) +
                             " starts after the end of the year "
                             "and never applies");
      result.never_apply.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    by_start[start] = StatesOfValue(*state);
  }
  for (const auto& [start, outputs] : by_start) result.schedule.entries.push_back({start, outputs});
  return result;
}

}  // namespace toran::exchange
