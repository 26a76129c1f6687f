#pragma once
// The binary schedule file that the plug-in reads in coordinated mode:
//   0  TableOffset (32 bits)   4  one byte, unused   5  state records, back to back
//   TableOffset: EntryCount (signed 32 bits), then the entries, 32 bits each:
//   bits 0 to 23 the start in 2-second units of the device year, bits 24 to 31 a record number.
// A state record is a state byte (bits 0 to 6: the outputs as base-5 digits, output 1 the
// lowest; a digit other than 0 is on), a count n and n bytes. Record 0 applies before the
// first entry of the year.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "exchange/year_schedule.h"

namespace toran::tools {

// The file of a schedule: record 0 holds "before", then one record per distinct state in order
// of first use, each with n = 0; the entries follow in the schedule's order.
std::vector<std::uint8_t> CompileSchedule(const YearSchedule& schedule);

struct ReadSchedule {
  YearSchedule schedule;           // the entries as they act: by start, one per start
  std::vector<std::string> notes;  // entries that can never apply, and why
  std::string error;               // not empty when the file cannot be read as a schedule
};

// Reads any schedule file, whatever its table order: among entries with the same start the
// last in the table wins, entries starting at or after the end of the year are dropped (with a
// note), and a value beyond the end of the file makes the file unreadable.
ReadSchedule ReadScheduleFile(std::span<const std::uint8_t> bytes);

// The state value of a record: output 1 + 5 x output 2 + 25 x output 3.
std::uint8_t StateValue(const OutputStates& outputs);
OutputStates StatesOfValue(std::uint8_t state_byte);

}  // namespace toran::tools
