// Fuzz target of the schedule reader: any file content at any moment of the device year. The
// reader, which reads the file in a few bounded pieces, must agree with a plain reading of the
// whole file in memory; it writes the three commanded outputs alone, each exactly 0.0 or 1.0,
// or nothing at all; and it never makes one read per entry.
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

#include "exchange/device_year.h"
#include "exchange/schedule_reader.h"
#include "plugin/catalogue.h"
#include "tests/common/exchange_fakes.h"
#include "tests/common/host_object.h"
#include "tests/fuzz/fuzz_require.h"

namespace {

using namespace std::chrono;
using namespace toran;

std::optional<std::uint32_t> Word(const std::vector<std::uint8_t>& file, std::uint64_t at) {
  if (at + 4 > file.size()) return std::nullopt;
  return static_cast<std::uint32_t>(file[at]) | file[at + 1] << 8 | file[at + 2] << 16 |
         static_cast<std::uint32_t>(file[at + 3]) << 24;
}

// The state value in force at t, read the plain way from the whole file.
std::optional<std::uint8_t> PlainStateValue(const std::vector<std::uint8_t>& file,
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  constexpr double kOtherModes[] = {2.0, 1.2, 0.0, 0.9999999999};
  const double mode = data[0] < 240 ? 1.0 : kOtherModes[data[0] % 4];
  const std::uint32_t offset =
      data[1] | data[2] << 8 | data[3] << 16 | static_cast<std::uint32_t>(data[4]) << 24;
  const sys_seconds at = sys_days{2000y / 1 / 1} + seconds{offset} * 2;  // 2000 to 2272
  const std::vector<std::uint8_t> file(data + 5, data + size);

  fixture::HostObject host;
  host.SetValue(piSetMode, mode);
  for (int p : {piSetOut1, piSetOut2, piSetOut3}) host.SetValue(p, -7.0);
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
  const std::uint32_t t = exchange::ScheduleTime(at);
  Require(t < 31622400 / 2);
  const std::optional<std::uint8_t> plain = PlainStateValue(file, t);
  if (!plain) {
    Require(result.outcome == exchange::ScheduleOutcome::TooShort && changed.empty());
    return 0;
  }
  Require(result.outcome == exchange::ScheduleOutcome::Applied);
  for (const std::string& field : changed)
    Require(field == "piSetOut1.Value" || field == "piSetOut2.Value" || field == "piSetOut3.Value");
  Require(host.Value(piSetOut1) == (*plain % 5 != 0 ? 1.0 : 0.0));
  Require(host.Value(piSetOut2) == (*plain / 5 % 5 != 0 ? 1.0 : 0.0));
  Require(host.Value(piSetOut3) == (*plain / 25 % 5 != 0 ? 1.0 : 0.0));
  // The head, EntryCount, the table (one read for each chunk of it, and one that meets the end)
  // and the records: never one per entry.
  Require(files.reads <= 5 + static_cast<int>(file.size() / exchange::kScheduleChunkBytes));
  return 0;
}
