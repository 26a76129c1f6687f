#pragma once
// The schedule file written and read whole, beside the plug-in's reader of it
// (exchange/schedule_reader.h); its layout is described in exchange/schedule.h.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "exchange/year_schedule.h"

namespace toran::exchange {

// A state record: its state byte and a count n of bytes after it (written as zeros).
struct StateRecord {
  std::uint8_t state = 0;
  std::uint8_t extra = 0;
};

// The file's bytes: the records from offset 5, the table at table_offset or right after the
// records when that is further, the entries as they are given (start | record << 24).
std::vector<std::uint8_t> EncodeScheduleFile(std::span<const StateRecord> records,
                                             std::span<const std::uint32_t> entries,
                                             std::size_t table_offset = 0);

// The file of a schedule: record 0 holds "before", then one record per distinct state in order
// of first use, each with n = 0; the entries follow in the schedule's order.
std::vector<std::uint8_t> CompileSchedule(const YearSchedule& schedule);

// Why a file cannot be read as a schedule, named so that a program can say it in its user's
// language.
enum class ScheduleFileProblem {
  kNone,
  kShorterThanOffset,  // shorter than its 4-byte table offset
  kOffsetBeyond,       // the table offset lies beyond the end of the file
  kNoRecord0,          // no state record 0
  kTableBeyond,        // the table ends beyond the end of the file
  kRecordBeyond,       // entry problem_entry names record problem_record beyond the end
};

struct ReadSchedule {
  YearSchedule schedule;           // the entries as they act: by start, one per start
  std::vector<std::string> notes;  // entries that can never apply, and why
  std::vector<std::uint32_t> never_apply;  // the same entries by their number in the table
  std::string error;               // not empty when the file cannot be read as a schedule
  ScheduleFileProblem problem = ScheduleFileProblem::kNone;  // error, named
  std::uint32_t problem_entry = 0, problem_record = 0;       // of kRecordBeyond
};

// Reads any schedule file, whatever its table order: among entries with the same start the
// last in the table wins, entries starting at or after the end of the year are dropped (with a
// note), and a value beyond the end of the file makes the file unreadable.
ReadSchedule ReadScheduleFile(std::span<const std::uint8_t> bytes);

// The state value of a record: output 1 + 5 x output 2 + 25 x output 3.
std::uint8_t StateValue(const OutputStates& outputs);
OutputStates StatesOfValue(std::uint8_t state_byte);

}  // namespace toran::exchange
