// Fuzz target of the schedule reader: any file content at any moment of the device year. The
// reader, which reads the file in a few bounded pieces, must agree with a plain reading of the
// whole file in memory, at the schedule time counted out by a plain calendar; it writes the
// three commanded outputs alone, each exactly 0.0 or 1.0, or nothing at all; and it never makes
// one read per entry.
//
// Input: [0] commanded mode (mostly coordinated)   [1..4] the moment: seconds after 1 January
// 2000, little-endian, local standard time   then the file's bytes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "exchange/schedule_reader.h"
#include "tests/common/exchange_fakes.h"
#include "tests/common/host_object.h"
#include "tests/fuzz/fuzz_require.h"
#include "tests/fuzz/oracle/calendar.h"
#include "tests/fuzz/oracle/params.h"
#include "tests/fuzz/oracle/schedule.h"

using namespace std::chrono;
namespace exchange = toran::exchange;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  constexpr double kOtherModes[] = {2.0, 1.2, 0.0, 0.9999999999};
  const double mode = data[0] < 240 ? 1.0 : kOtherModes[data[0] % 4];
  const std::uint32_t offset =
      data[1] | data[2] << 8 | data[3] << 16 | static_cast<std::uint32_t>(data[4]) << 24;
  const sys_seconds at = sys_days{2000y / 1 / 1} + seconds{offset} * 2;  // 2000 to 2272
  const std::vector<std::uint8_t> file(data + 5, data + size);

  fixture::HostObject host;
  host.SetValue(oracle::piSetMode, mode);
  for (int p : {oracle::piSetOut1, oracle::piSetOut2, oracle::piSetOut3}) host.SetValue(p, -7.0);
  host.SetScheduleFile("plan.bin");
  fixture::MemoryFiles files;
  files.Put("plan.bin", file);
  fixture::FixedClocks clocks(at);
  const auto before = host.Take();
  const exchange::ScheduleResult result = exchange::ApplySchedule(*host.get(), clocks, files);
  const std::set<std::string> changed = host.ChangedFields(before);

  if (mode != 1.0) {
    Require(result.outcome == exchange::ScheduleOutcome::NotCoordinated && changed.empty() &&
            files.opens == 0);
    return 0;
  }
  // The moment counted out by the calendar: 2 x offset seconds after 1 January 2000.
  const std::uint64_t since_2000 = std::uint64_t{offset} * 2;
  const oracle::Reading reading{oracle::DateOf(oracle::DayNumber({2000, 1, 1}) +
                                               static_cast<std::int64_t>(since_2000 / 86400)),
                                static_cast<std::int64_t>(since_2000 % 86400)};
  const std::uint32_t t = oracle::ScheduleTime(reading);
  Require(t < 31622400 / 2);
  const std::optional<std::uint8_t> plain = oracle::PlainStateValue(file, t);
  if (!plain) {
    Require(result.outcome == exchange::ScheduleOutcome::TooShort && changed.empty());
    return 0;
  }
  Require(result.outcome == exchange::ScheduleOutcome::Applied);
  for (const std::string& field : changed)
    Require(field == "piSetOut1.Value" || field == "piSetOut2.Value" || field == "piSetOut3.Value");
  const oracle::Outputs commanded = oracle::StateOutputs(*plain);
  Require(host.Value(oracle::piSetOut1) == commanded.out1);
  Require(host.Value(oracle::piSetOut2) == commanded.out2);
  Require(host.Value(oracle::piSetOut3) == commanded.out3);
  // The head, EntryCount, the table (one read for each chunk of it, and one that meets the end)
  // and the records: never one per entry.
  Require(files.reads <= 5 + static_cast<int>(file.size() / exchange::kScheduleChunkBytes));
  return 0;
}
