/*
 * Writes a schedule file to disk for as long as its owner object lives. The constructor does all
 * the work and reports failure only through written(), so callers check that before using the path
 * or the offsets.
 */
#include "bench/windows/schedule_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "exchange/schedule_file.h"
#include "platform/win32/unique_handle.h"

namespace bench {
namespace {

constexpr unsigned long kRecordsEnd = 5 + 10 * 5;

std::vector<std::uint8_t> ScheduleBytes(int entries, std::size_t table_offset) {
  // Ten state records of 2 + 3 bytes: state values 0, 13, 26, ... (every digit combination
  // is as cheap to read).
  std::vector<toran::exchange::StateRecord> records;
  for (int r = 0; r < 10; ++r) records.push_back({static_cast<std::uint8_t>(r * 13 % 125), 3});
  // The fixed seed makes repeated runs of one build time the same table.
  std::mt19937 random(11);
  std::uniform_int_distribution<std::uint32_t> start(0, 31622400 / 2 - 1), record(0, 9);
  std::vector<std::uint32_t> table;
  // A start is at most 15811199, below 2^24, so the record number from bit 24 up never overlaps
  // it.
  for (int e = 0; e < entries; ++e) table.push_back(start(random) | record(random) << 24);
  return toran::exchange::EncodeScheduleFile(records, table, table_offset);
}

}  // namespace

ScheduleFile::ScheduleFile(int entries, unsigned long table_offset) {
  wchar_t folder[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH) return;
  path_ = std::wstring(folder) + L"toran_bench_schedule_" + std::to_wstring(entries) + L"_" +
          std::to_wstring(table_offset) + L".bin";
  const std::vector<std::uint8_t> bytes = ScheduleBytes(entries, table_offset);
  records_end_ = kRecordsEnd;
  // Read back from the file's first four bytes, low byte first, because an argument of 0 leaves
  // the position to the encoder.
  table_offset_ =
      bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<unsigned long>(bytes[3]) << 24;
  // Opened without sharing; the handle closes when the constructor returns, and only then can
  // others open the file.
  const toran::platform::UniqueFile file(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr,
                                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD wrote = 0;
  written_ =
      WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
      wrote == bytes.size();
  size_ = static_cast<unsigned long>(bytes.size());
}

ScheduleFile::~ScheduleFile() {
  // Also removes a partly written file.
  if (!path_.empty()) DeleteFileW(path_.c_str());
}

std::string ScheduleFile::narrow_path() const {
  std::string narrow;
  for (wchar_t c : path_) narrow.push_back(static_cast<char>(c));
  return narrow;
}

}  // namespace bench
