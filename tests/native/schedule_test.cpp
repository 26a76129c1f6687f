// The year schedule: the pieces over memory (the entry in force, the record, the state value)
// and ApplySchedule over files held in memory: the modes it acts in, files it cannot use, and
// how few reads it makes.
#include "exchange/schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "exchange/schedule_reader.h"
#include "device/catalogue.h"
#include "tests/common/exchange_fakes.h"
#include "tests/common/host_object.h"

namespace {

using namespace std::chrono;
using namespace toran;
using namespace toran::device;
using exchange::ScheduleOutcome;
using fixture::FixedClocks;
using fixture::HostObject;
using fixture::MemoryFiles;

using Bytes = std::vector<std::uint8_t>;
using Fields = std::set<std::string>;

sys_seconds At(year_month_day day, int h = 0, int m = 0, int s = 0) {
  return sys_days{day} + hours{h} + minutes{m} + seconds{s};
}

// TableOffset 12; records 0 to 2 at offsets 5, 8 and 10 with state values 0, 124 and 5;
// entry 0 starts at 15 June 12:00:00 with record 1, entry 1 at 0 with record 2.
const Bytes kExampleFile = {0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x41, 0x7C, 0x00, 0x05, 0x00,
                            0x02, 0x00, 0x00, 0x00, 0xE0, 0xC0, 0x6D, 0x01, 0x00, 0x00, 0x00, 0x02};

struct Record {
  std::uint8_t state;
  std::uint8_t length;  // bytes after the length byte
};

// A file with the records from offset 5 and the table after them.
Bytes ScheduleFile(const std::vector<Record>& records, const std::vector<std::uint32_t>& entries,
                   std::int32_t count) {
  Bytes file(5, 0);
  for (const Record& r : records) {
    file.push_back(r.state);
    file.push_back(r.length);
    file.insert(file.end(), r.length, 0x5A);
  }
  const auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto table = static_cast<std::uint32_t>(file.size());
  for (int i = 0; i < 4; ++i) file[i] = static_cast<std::uint8_t>(table >> (8 * i));
  put32(static_cast<std::uint32_t>(count));
  for (std::uint32_t e : entries) put32(e);
  return file;
}
Bytes ScheduleFile(const std::vector<Record>& records, const std::vector<std::uint32_t>& entries) {
  return ScheduleFile(records, entries, static_cast<std::int32_t>(entries.size()));
}

std::uint32_t Entry(std::uint32_t start, std::uint8_t record) {
  return start | static_cast<std::uint32_t>(record) << 24;
}

struct Outputs {
  double out1, out2, out3;
  bool operator==(const Outputs&) const = default;
};

struct Applied {
  exchange::ScheduleResult result;
  Outputs outputs;
  Fields changed;
};

Applied Apply(const Bytes& file, sys_seconds at, double mode = 1.0) {
  HostObject host;
  host.SetValue(piSetMode, mode);
  for (int p : {piSetOut1, piSetOut2, piSetOut3}) host.SetValue(p, -7.0);
  host.SetScheduleFile("plan.bin");
  MemoryFiles files;
  files.Put("plan.bin", file);
  FixedClocks clocks(at);
  const auto before = host.Take();
  Applied applied;
  applied.result = exchange::ApplySchedule(*host.get(), clocks, files);
  applied.outputs = {host.Value(piSetOut1), host.Value(piSetOut2), host.Value(piSetOut3)};
  applied.changed = host.ChangedFields(before);
  return applied;
}

TEST(Schedule, TheExampleFile) {
  struct Row {
    const char* name;
    sys_seconds at;
    Outputs outputs;
  } rows[] = {
      {"15 June 2025 12:00:00: record 1, all on", At(2025y / 6 / 15, 12), {1.0, 1.0, 1.0}},
      {"15 June 2024 12:00:00: the same t", At(2024y / 6 / 15, 12), {1.0, 1.0, 1.0}},
      {"11:59:58: record 2, output 2", At(2025y / 6 / 15, 11, 59, 58), {0.0, 1.0, 0.0}},
      {"1 January 00:00:00: record 2", At(2025y / 1 / 1), {0.0, 1.0, 0.0}},
      {"31 December 23:59:59: record 1", At(2025y / 12 / 31, 23, 59, 59), {1.0, 1.0, 1.0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Applied applied = Apply(kExampleFile, row.at);
    EXPECT_EQ(applied.result.outcome, ScheduleOutcome::Applied);
    EXPECT_EQ(applied.outputs, row.outputs);
    EXPECT_EQ(applied.changed, (Fields{"piSetOut1.Value", "piSetOut2.Value", "piSetOut3.Value"}));
  }
}

// The entry with the latest start not after t; the last of equal ones; record 0 when none.
TEST(Schedule, ChoosingTheEntry) {
  constexpr std::uint32_t kYearEnd = 31622400 / 2;
  struct Row {
    const char* name;
    std::vector<std::uint32_t> entries;
    std::uint32_t t;
    std::uint32_t chosen;
  } rows[] = {
      {"no entries: start 0, record 0", {}, 500, 0},
      {"none started yet", {Entry(600, 1), Entry(700, 2)}, 500, 0},
      {"latest start wins, unsorted",
       {Entry(400, 1), Entry(100, 2), Entry(300, 3)},
       500,
       Entry(400, 1)},
      {"equal starts: the later in the table", {Entry(100, 1), Entry(100, 2)}, 500, Entry(100, 2)},
      {"start equal to t applies", {Entry(500, 7)}, 500, Entry(500, 7)},
      {"an entry at 0 replaces the default", {Entry(0, 9)}, 0, Entry(0, 9)},
      {"a start at the year's end never applies",
       {Entry(kYearEnd, 1), Entry(0xFFFFFF, 2)},
       kYearEnd - 1,
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(exchange::ChooseEntry(row.entries, row.t), row.chosen);
    // The same through the file's bytes, whole and in two pieces.
    const Bytes file = ScheduleFile({}, row.entries);
    const std::span<const std::uint8_t> table = std::span(file).subspan(9);
    EXPECT_EQ(exchange::ChooseEntryInBytes(table, row.t), row.chosen);
    const std::size_t half = row.entries.size() / 2 * 4;
    EXPECT_EQ(exchange::ChooseEntryInBytes(table.subspan(half), row.t,
                                           exchange::ChooseEntryInBytes(table.first(half), row.t)),
              row.chosen);
  }
}

// The fast choice over the file's bytes against its plain definition, on tables long enough for
// its blocks and its coarse pass: sorted either way or not, with equal starts, with starts that
// differ by less than the coarse step, with entries after t, whole and carried over in pieces.
TEST(Schedule, TheFastChoiceAgreesWithThePlainOne) {
  std::mt19937 random(3);
  constexpr std::uint32_t kYearEnd = 31622400 / 2;
  const auto table_of = [&](std::size_t n, std::uint32_t low, std::uint32_t high) {
    std::vector<std::uint32_t> entries(n);
    std::uniform_int_distribution<std::uint32_t> start(low, high), record(0, 255);
    for (auto& e : entries) e = Entry(start(random), static_cast<std::uint8_t>(record(random)));
    return entries;
  };
  const auto by_start = [](std::uint32_t a, std::uint32_t b) {
    return exchange::EntryStart(a) < exchange::EntryStart(b);
  };
  struct Row {
    const char* name;
    std::vector<std::uint32_t> entries;
  };
  std::vector<Row> rows = {
      {"no order", table_of(1000, 0, kYearEnd - 1)},
      {"no order, 64 * 7 + 5 entries", table_of(64 * 7 + 5, 0, kYearEnd - 1)},
      {"starts within a few coarse steps", table_of(3001, 5000, 7000)},
      {"many equal starts", table_of(2000, 6000, 6010)},
      {"starts up to 2^24 - 1, past the year", table_of(1500, 0, 0xFFFFFF)},
  };
  rows.push_back({"sorted", table_of(5000, 0, kYearEnd - 1)});
  std::sort(rows.back().entries.begin(), rows.back().entries.end(), by_start);
  rows.push_back({"sorted the other way round", rows.back().entries});
  std::reverse(rows.back().entries.begin(), rows.back().entries.end());
  rows.push_back({"sorted, equal starts in runs", table_of(4000, 100000, 100400)});
  std::stable_sort(rows.back().entries.begin(), rows.back().entries.end(), by_start);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Bytes file = ScheduleFile({}, row.entries);
    const std::span<const std::uint8_t> table = std::span(file).subspan(9);
    std::vector<std::uint32_t> moments = {0,    5999,   6000,         6005,     6010,
                                          6011, 100200, kYearEnd - 1, 0xFFFFFF, 0xFFFFFFFF};
    for (int i = 0; i < 40; ++i)  // at, just before and just after starts in the table
      moments.push_back(exchange::EntryStart(row.entries[random() % row.entries.size()]) + i % 3 -
                        1);
    for (const std::uint32_t t : moments) {
      SCOPED_TRACE(t);
      const std::uint32_t plain = exchange::ChooseEntry(row.entries, t);
      ASSERT_EQ(exchange::ChooseEntryInBytes(table, t), plain);
      // In three pieces, the choice carried from one to the next, as the reader passes them.
      const std::size_t cut1 = table.size() / 3 / 4 * 4, cut2 = cut1 + 4 * 101;
      std::uint32_t best = exchange::ChooseEntryInBytes(table.first(cut1), t);
      best = exchange::ChooseEntryInBytes(table.subspan(cut1, cut2 - cut1), t, best);
      best = exchange::ChooseEntryInBytes(table.subspan(cut2), t, best);
      ASSERT_EQ(best, plain);
    }
  }
}

TEST(Schedule, StateValues) {
  struct Row {
    std::uint8_t state;
    Outputs outputs;
  } rows[] = {
      {0, {0, 0, 0}},  {1, {1, 0, 0}},   {5, {0, 1, 0}},   {25, {0, 0, 1}},
      {26, {1, 0, 1}}, {124, {1, 1, 1}}, {130, {1, 0, 0}},  // bit 7 not read: value 2
      {4, {1, 0, 0}},  {100, {0, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.state));
    const Applied applied = Apply(ScheduleFile({{row.state, 3}}, {}), At(2025y / 6 / 15));
    EXPECT_EQ(applied.result.outcome, ScheduleOutcome::Applied);
    EXPECT_EQ(applied.outputs, row.outputs);
  }
  // Record k is found past records of different lengths.
  const Bytes file = ScheduleFile({{0, 0}, {1, 200}, {0, 1}, {124, 0}}, {Entry(0, 3)});
  EXPECT_EQ(exchange::FindStateValue(file, 3), 124);
  EXPECT_EQ(exchange::FindStateValue(file, 1), 1);
  EXPECT_EQ(exchange::FindStateValue(file, 255), std::nullopt);
}

TEST(Schedule, EntryCountNotPositive) {
  for (std::int32_t count : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(count);
    const Applied applied =
        Apply(ScheduleFile({{1, 0}, {124, 0}}, {Entry(0, 1)}, count), At(2025y / 6 / 15));
    EXPECT_EQ(applied.result.outcome, ScheduleOutcome::Applied);
    EXPECT_EQ(applied.outputs, (Outputs{1.0, 0.0, 0.0}));  // record 0
  }
}

// Only a commanded mode of exactly 1.0 reads the file; outside it nothing is asked of the
// file system at all.
TEST(Schedule, OnlyInCoordinatedMode) {
  for (double mode : {0.0, 2.0, 3.0, 1.2, 0.9999999, std::nan("")}) {
    SCOPED_TRACE(mode);
    HostObject host;
    host.SetValue(piSetMode, mode);
    host.SetScheduleFile("plan.bin");
    MemoryFiles files;
    files.Put("plan.bin", kExampleFile);
    FixedClocks clocks(At(2025y / 6 / 15, 12));
    const auto before = host.Take();
    EXPECT_EQ(exchange::ApplySchedule(*host.get(), clocks, files).outcome,
              ScheduleOutcome::NotCoordinated);
    EXPECT_EQ(host.ChangedFields(before), Fields{});
    EXPECT_EQ(files.exists_calls + files.opens + clocks.standard_reads, 0);
  }
}

TEST(Schedule, FilesItCannotUse) {
  struct Row {
    const char* name;
    std::string path;
    ScheduleOutcome outcome;
    std::uint32_t error;
  } rows[] = {
      {"empty path", "", ScheduleOutcome::NoFile, 0},
      {"no such file", "other.bin", ScheduleOutcome::NoFile, 0},
      {"a zero byte in the path", std::string("plan.bin\0x", 10), ScheduleOutcome::NoFile, 0},
      {"held by another program", "busy.bin", ScheduleOutcome::Unopenable, 32},
      {"access denied", "denied.bin", ScheduleOutcome::Unopenable, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    host.SetValue(piSetMode, 1.0);
    host.SetScheduleFile(row.path);
    MemoryFiles files;
    files.Put("plan.bin", kExampleFile);
    files.Hold("busy.bin", 32);
    files.Hold("denied.bin", 5);
    FixedClocks clocks(At(2025y / 6 / 15, 12));
    const auto before = host.Take();
    const exchange::ScheduleResult result = exchange::ApplySchedule(*host.get(), clocks, files);
    EXPECT_EQ(result.outcome, row.outcome);
    EXPECT_EQ(result.system_error, row.error);
    EXPECT_EQ(host.ChangedFields(before), Fields{});
  }
}

// A file too short for any value the reader needs leaves the commanded outputs as they were.
TEST(Schedule, FilesTooShort) {
  Bytes long_count = ScheduleFile({{124, 0}}, {Entry(0, 0)});
  long_count[7] = 0x02;  // EntryCount 2: one entry more than the file holds
  Bytes huge_count = ScheduleFile({{124, 0}}, {Entry(0, 0)});
  huge_count[7] = 0xFF, huge_count[8] = 0xFF, huge_count[9] = 0xFF, huge_count[10] = 0x7F;
  Bytes table_outside = kExampleFile;
  table_outside[0] = 0x15;  // EntryCount would be bytes 21 to 24
  struct Row {
    const char* name;
    Bytes file;
  } rows[] = {
      {"empty", {}},
      {"3 bytes of TableOffset", {0x0C, 0x00, 0x00}},
      {"TableOffset far past the end", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x7C, 0x00}},
      {"EntryCount cut off", table_outside},
      {"one entry fewer than EntryCount", long_count},
      {"EntryCount 2^31 - 1", huge_count},
      {"record 200 lies past the end", ScheduleFile({{124, 0}}, {Entry(0, 200)})},
      {"a passed record runs past the end",
       {0x0A, 0, 0, 0, 0, 0x7C, 0xFF, 0x5A, 0x5A, 0x5A, 0x01, 0, 0, 0, 0, 0, 0, 0x01}},
      {"the state byte of record 0 is missing", {0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Applied applied = Apply(row.file, At(2025y / 6 / 15, 12));
    EXPECT_EQ(applied.result.outcome, ScheduleOutcome::TooShort);
    EXPECT_EQ(applied.changed, Fields{});
  }
  // The state byte of record 0 is the file's last byte: enough.
  EXPECT_EQ(exchange::FindStateValue(Bytes{0, 0, 0, 0, 0, 26}, 0), 26);
  EXPECT_EQ(exchange::FindStateValue(Bytes{0, 0, 0, 0, 0}, 0), std::nullopt);
}

// The file is read in a few large reads: never one per entry.
TEST(Schedule, FewReads) {
  std::vector<std::uint32_t> many(100000);
  for (std::size_t i = 0; i < many.size(); ++i)
    many[i] = Entry(static_cast<std::uint32_t>(i * 100), static_cast<std::uint8_t>(i % 2));
  std::vector<Record> far_records(200, Record{0, 20});
  far_records.push_back({124, 0});  // record 200 begins at 5 + 200 * 22, past the first 4096
  struct Row {
    const char* name;
    Bytes file;
    sys_seconds at;
    int max_reads;
    Outputs outputs;
  } rows[] = {
      {"the example: one read", kExampleFile, At(2025y / 6 / 15, 12), 1, {1, 1, 1}},
      {"1000 entries: one read",
       ScheduleFile({{0, 0}, {124, 0}}, std::vector(many.begin(), many.begin() + 1000)),
       At(2025y / 1 / 1, 0, 0, 1998),
       1,
       {1, 1, 1}},
      {"100000 entries: the head and one read per chunk of the rest of the table",
       ScheduleFile({{0, 0}, {124, 0}}, many),
       At(2025y / 1 / 1, 0, 0, 500),
       1 + static_cast<int>((5 + 4 + 4 + 4 * many.size() - exchange::kScheduleHeadBytes +
                             exchange::kScheduleChunkBytes - 1) /
                            exchange::kScheduleChunkBytes),
       {0, 0, 0}},
      {"records past the head: the head, the table, the records",
       ScheduleFile(far_records, {Entry(0, 200)}),
       At(2025y / 1 / 1),
       3,
       {1, 1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    host.SetValue(piSetMode, 1.0);
    host.SetScheduleFile("plan.bin");
    MemoryFiles files;
    files.Put("plan.bin", row.file);
    FixedClocks clocks(row.at);
    ASSERT_EQ(exchange::ApplySchedule(*host.get(), clocks, files).outcome,
              ScheduleOutcome::Applied);
    EXPECT_EQ((Outputs{host.Value(piSetOut1), host.Value(piSetOut2), host.Value(piSetOut3)}),
              row.outputs);
    EXPECT_LE(files.reads, row.max_reads);
    EXPECT_EQ(files.opens, 1);
  }
}

// A file laid out by hand: the records from offset 5, zeros up to table_offset, then EntryCount
// and the entries; the file ends with the table unless cut shorter.
Bytes FileWithTableAt(std::size_t table_offset, const std::vector<std::uint32_t>& entries,
                      std::int32_t count, std::size_t cut = 0) {
  Bytes file = ScheduleFile({{0, 0}, {124, 0}}, {});
  file.resize(table_offset + 4 + 4 * entries.size(), 0);
  for (int i = 0; i < 4; ++i) file[i] = static_cast<std::uint8_t>(table_offset >> (8 * i));
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(table_offset, static_cast<std::uint32_t>(count));
  for (std::size_t i = 0; i < entries.size(); ++i) put32(table_offset + 4 + 4 * i, entries[i]);
  file.resize(file.size() - cut);
  return file;
}

// n entries of which the one at index `winner` applies at t: the entries before it start
// earlier (the one right before it at t as well, so only its place in the table makes it win),
// those after it start after t. Record 1 (all on) is the winner's, record 0 (all off) the
// others'.
std::vector<std::uint32_t> EntriesWonAt(std::size_t n, std::size_t winner, std::uint32_t t) {
  std::vector<std::uint32_t> entries(n);
  for (std::size_t i = 0; i < n; ++i)
    entries[i] = i < winner ? Entry(static_cast<std::uint32_t>(i % 1000), 0) : Entry(t + 1, 0);
  if (winner > 0) entries[winner - 1] = Entry(t, 0);
  entries[winner] = Entry(t, 1);
  return entries;
}

// The table read at the file pointer in chunks: values split between the head and the first
// chunk or between two chunks, a table far into the file, files that end too soon.
TEST(Schedule, TablesAcrossChunks) {
  constexpr std::size_t kHead = exchange::kScheduleHeadBytes;
  constexpr std::size_t kChunk = exchange::kScheduleChunkBytes;
  const sys_seconds at = At(2025y / 6 / 15, 12);
  const std::uint32_t t = exchange::ScheduleTime(at);
  // The index of the entry that starts at byte `offset` of a table at table_offset.
  const auto index_at = [](std::size_t table_offset, std::size_t offset) {
    return (offset - table_offset - 4) / 4;
  };
  constexpr std::size_t kFar = 3'000'000;
  // A table at 1001 whose entries run well into the second chunk.
  constexpr std::size_t kAcross = (kHead + kChunk) / 4 + 5000;
  const auto across = static_cast<std::int32_t>(kAcross);
  constexpr std::int32_t kHuge = std::numeric_limits<std::int32_t>::max();
  struct Row {
    const char* name;
    Bytes file;
    ScheduleOutcome outcome;
    // What the reader may make at most: a far table costs a seek, and the read of EntryCount
    // with a head's worth of entries comes before the chunks.
    int reads, seeks;
  } rows[] = {
      {"the table ends with the head", FileWithTableAt(kHead - 4 - 40, EntriesWonAt(10, 9, t), 10),
       ScheduleOutcome::Applied, 1, 0},
      {"EntryCount split between the head and the first chunk",
       FileWithTableAt(kHead - 2, EntriesWonAt(10, 0, t), 10), ScheduleOutcome::Applied, 2, 0},
      {"an entry split between the head and the first chunk",
       FileWithTableAt(kHead - 4 - 4 * 5 - 1, EntriesWonAt(10, 5, t), 10), ScheduleOutcome::Applied,
       2, 0},
      {"an entry split between two chunks",
       FileWithTableAt(1001, EntriesWonAt(kAcross, index_at(1001, kHead + kChunk - 2), t), across),
       ScheduleOutcome::Applied, 3, 0},
      {"the last entry split between two chunks",
       FileWithTableAt(1001,
                       EntriesWonAt(index_at(1001, kHead + kChunk - 3) + 1,
                                    index_at(1001, kHead + kChunk - 3), t),
                       static_cast<std::int32_t>(index_at(1001, kHead + kChunk - 3) + 1)),
       ScheduleOutcome::Applied, 3, 0},
      {"the table a little beyond the head",
       FileWithTableAt(kHead + kChunk - 4 - 400, EntriesWonAt(100, 99, t), 100),
       ScheduleOutcome::Applied, 2, 1},
      {"the table far into the file", FileWithTableAt(kFar, EntriesWonAt(30000, 29999, t), 30000),
       ScheduleOutcome::Applied, 4, 1},
      {"the table far into the file, the winner first",
       FileWithTableAt(kFar, EntriesWonAt(30000, 0, t), 30000), ScheduleOutcome::Applied, 4, 1},
      {"one entry fewer than EntryCount, across chunks",
       FileWithTableAt(1001, EntriesWonAt(kAcross, 3, t), across + 1), ScheduleOutcome::TooShort, 3,
       0},
      {"cut inside an entry, across chunks",
       FileWithTableAt(1001, EntriesWonAt(kAcross, 3, t), across, 2), ScheduleOutcome::TooShort, 3,
       0},
      {"EntryCount far larger than the file",
       FileWithTableAt(1001, EntriesWonAt(kAcross, 3, t), kHuge), ScheduleOutcome::TooShort, 3, 0},
      {"EntryCount far larger than a far table",
       FileWithTableAt(kFar, EntriesWonAt(30000, 3, t), kHuge), ScheduleOutcome::TooShort, 4, 1},
      {"a short file: EntryCount split at its end", FileWithTableAt(kHead + 10, {}, 0, 2),
       ScheduleOutcome::TooShort, 2, 1},
      {"a short file: the table offset past its end", FileWithTableAt(kFar, {}, 0, 4 + kFar - 2000),
       ScheduleOutcome::TooShort, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    host.SetValue(piSetMode, 1.0);
    for (int p : {piSetOut1, piSetOut2, piSetOut3}) host.SetValue(p, -7.0);
    host.SetScheduleFile("plan.bin");
    MemoryFiles files;
    files.Put("plan.bin", row.file);
    FixedClocks clocks(at);
    EXPECT_EQ(exchange::ApplySchedule(*host.get(), clocks, files).outcome, row.outcome);
    const double on = row.outcome == ScheduleOutcome::Applied ? 1.0 : -7.0;
    EXPECT_EQ((Outputs{host.Value(piSetOut1), host.Value(piSetOut2), host.Value(piSetOut3)}),
              (Outputs{on, on, on}));
    EXPECT_LE(files.reads, row.reads);
    EXPECT_LE(files.seeks, row.seeks);
  }
}

}  // namespace
