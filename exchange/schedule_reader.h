#pragma once
// ApplySchedule: in coordinated mode the commanded outputs piSetOut1..3 follow the object's
// year schedule file, read anew on every call.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "exchange/clocks.h"
#include "exchange/schedule_files.h"
#include "host_interface/host_records.h"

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

// The first read takes the head of the file: TableOffset, the state records of most schedules
// and, when it follows them, a table of up to a thousand entries, all with one system call.
inline constexpr std::size_t kScheduleHeadBytes = 4096;
// Bytes beyond the head come through one chunk of this size on the reader's stack, read at the
// file pointer: a table of any size costs a bounded buffer, never filled but by the reads and
// released with the call, and one read per chunk. (Larger chunks from the heap, 128 or 256 KiB,
// made a table of 100,000 entries slower under Wine, not faster.)
inline constexpr std::size_t kScheduleChunkBytes = 64 * 1024;

// The state value in force at time t in a file just opened: reads the head of the file, then
// the table and, when they lie beyond the head, the records at the file pointer in bounded
// chunks, using again the bytes already read; never one read per entry, and no read beyond what
// the value needs. Nothing when the file is too short for any value needed, including an
// EntryCount that promises more entries than the file holds.
std::optional<std::uint8_t> ReadScheduledStateValue(ScheduleFile& file, std::uint32_t t);

}  // namespace toran::exchange
