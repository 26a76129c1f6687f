#pragma once
// ApplySchedule: in coordinated mode the commanded outputs piSetOut1..3 follow the object's
// year schedule file, read anew on every call.
#include <cstdint>
#include <optional>

#include "exchange/clocks.h"
#include "exchange/schedule_files.h"
#include "plugin/host_records.h"

namespace toran::exchange {

enum class ScheduleOutcome {
  Applied,         // the three commanded outputs were written
  NotCoordinated,  // piSetMode.Value is not exactly 1.0: nothing read, nothing written
  NoFile,          // empty path, or it names no existing file: nothing written
  Unopenable,      // the file exists but cannot be opened: nothing written; see system_error
  TooShort,        // the file ends before a value the reader needs: nothing written
};

struct ScheduleResult {
  ScheduleOutcome outcome = ScheduleOutcome::NoFile;
  std::uint32_t system_error = 0;  // the open's error code when Unopenable
};

// Writes piSetOut1..3.Value and nothing else. The clock is read only when the file is opened.
ScheduleResult ApplySchedule(TObjectRec& object, StandardClock& clock, ScheduleFileSystem& files);

// The state value in force at time t in an open file: reads the head of the file, the bounded
// table and, when needed, the records, each in one read (a table larger than 256 KiB in
// 256 KiB pieces), never one read per entry. Nothing when the file is too short for any value
// needed, including an EntryCount that promises more entries than the file holds.
std::optional<std::uint8_t> ReadScheduledStateValue(ScheduleFile& file, std::uint32_t t);

}  // namespace toran::exchange
