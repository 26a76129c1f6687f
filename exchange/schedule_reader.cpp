#include "exchange/schedule_reader.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "exchange/byte_order.h"
#include "exchange/device_year.h"
#include "exchange/schedule.h"
#include "plugin/catalogue.h"

namespace toran::exchange {
namespace {

// The first bytes of the file are read in one go: a schedule of a few hundred entries is
// read whole with a single call.
constexpr std::size_t kHeadBytes = 4096;
// A larger table is read in pieces of this size, so that a huge EntryCount never asks for a
// huge buffer.
constexpr std::size_t kTablePiece = 256 * 1024;

// Byte ranges of one open file: from the head or the last window read when one of them holds
// them, else from a new window read in one call, at least kHeadBytes long where the file allows
// (so EntryCount and a small table that follows it come in one read).
class FileBytes {
 public:
  explicit FileBytes(ScheduleFile& file) : file_(file), size_(file.Size()) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size_, kHeadBytes));
    head_length_ = file_.ReadAt(0, std::span(head_.data(), want));
  }

  std::uint64_t size() const { return size_; }
  std::span<const std::uint8_t> head() const { return {head_.data(), head_length_}; }

  // The bytes [offset, offset + length), or nothing when the file does not hold them all.
  std::optional<std::span<const std::uint8_t>> Get(std::uint64_t offset, std::size_t length) {
    if (offset > size_ || length > size_ - offset) return std::nullopt;
    if (offset + length <= head_length_)
      return head().subspan(static_cast<std::size_t>(offset), length);
    if (!window_.empty() && offset >= window_offset_ &&
        offset + length <= window_offset_ + window_.size())
      return std::span<const std::uint8_t>(window_).subspan(
          static_cast<std::size_t>(offset - window_offset_), length);
    const auto fetch = std::max<std::size_t>(
        length, static_cast<std::size_t>(std::min<std::uint64_t>(kHeadBytes, size_ - offset)));
    window_.resize(fetch);
    window_offset_ = offset;
    if (file_.ReadAt(offset, window_) != fetch) {
      window_.clear();
      return std::nullopt;
    }
    return std::span<const std::uint8_t>(window_).first(length);
  }

 private:
  ScheduleFile& file_;
  const std::uint64_t size_;
  std::array<std::uint8_t, kHeadBytes> head_{};
  std::size_t head_length_ = 0;
  std::vector<std::uint8_t> window_;
  std::uint64_t window_offset_ = 0;
};

// The entry in force at t, or nothing when the file is too short for the table.
std::optional<std::uint32_t> ChooseFromFile(FileBytes& bytes, std::uint32_t t) {
  const auto header = bytes.Get(0, 4);
  if (!header) return std::nullopt;
  const std::uint64_t table_offset = *u32le(*header, 0);
  const auto count_bytes = bytes.Get(table_offset, 4);
  if (!count_bytes) return std::nullopt;
  const auto count = static_cast<std::int32_t>(*u32le(*count_bytes, 0));
  std::uint32_t best = 0;  // start 0, record 0: what applies when no entry has started
  if (count <= 0) return best;
  // EntryCount is trusted only as far as the file holds entries.
  const std::uint64_t entries_at = table_offset + 4;
  const std::uint64_t table_length = 4 * static_cast<std::uint64_t>(count);
  if (table_length > bytes.size() - entries_at) return std::nullopt;
  for (std::uint64_t done = 0; done < table_length; done += kTablePiece) {
    const auto piece_length =
        static_cast<std::size_t>(std::min<std::uint64_t>(kTablePiece, table_length - done));
    const auto piece = bytes.Get(entries_at + done, piece_length);
    if (!piece) return std::nullopt;
    best = ChooseEntryInBytes(*piece, t, best);
  }
  return best;
}

}  // namespace

std::optional<std::uint8_t> ReadScheduledStateValue(ScheduleFile& file, std::uint32_t t) {
  FileBytes bytes(file);
  const std::optional<std::uint32_t> best = ChooseFromFile(bytes, t);
  if (!best) return std::nullopt;
  const std::uint8_t k = EntryRecord(*best);
  if (const auto value = FindStateValue(bytes.head(), k)) return value;
  // The walk left the head: read every byte a record number can reach, at once.
  const auto records_end = std::min<std::uint64_t>(bytes.size(), kScheduleRecordsEnd);
  if (records_end <= bytes.head().size()) return std::nullopt;
  const auto records = bytes.Get(0, static_cast<std::size_t>(records_end));
  if (!records) return std::nullopt;
  return FindStateValue(*records, k);
}

ScheduleResult ApplySchedule(TObjectRec& object, StandardClock& clock, ScheduleFileSystem& files) {
  // The mode is tested before the file's existence: outside coordinated mode neither outcome
  // writes anything, so the existence test would be a system call for nothing.
  if (double{Param(object, piSetMode).Value} != 1.0) return {ScheduleOutcome::NotCoordinated};
  const std::string_view path = ReadShortString(object.ScheduleFile);
  // A zero byte would cut the path short on the way to the system: such a path names no file.
  if (path.empty() || path.find('\0') != std::string_view::npos || !files.Exists(path))
    return {ScheduleOutcome::NoFile};
  OpenedScheduleFile opened = files.Open(path);
  if (!opened.file) return {ScheduleOutcome::Unopenable, opened.error};
  const std::uint32_t t = ScheduleTime(clock.LocalStandardNow());
  const std::optional<std::uint8_t> value = ReadScheduledStateValue(*opened.file, t);
  if (!value) return {ScheduleOutcome::TooShort};
  const ScheduledOutputs outputs = OutputsOfStateValue(*value);
  Param(object, piSetOut1).Value = outputs.out1 ? 1.0 : 0.0;
  Param(object, piSetOut2).Value = outputs.out2 ? 1.0 : 0.0;
  Param(object, piSetOut3).Value = outputs.out3 ? 1.0 : 0.0;
  return {ScheduleOutcome::Applied};
}

}  // namespace toran::exchange
