#include "exchange/schedule_reader.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "exchange/byte_order.h"
#include "exchange/device_year.h"
#include "exchange/schedule.h"
#include "device/catalogue.h"

namespace toran::exchange {
namespace {

// The file's bytes handed out front to back from a given offset: first what the head holds,
// then chunks read at the file pointer, moved there first only when it stands elsewhere. The
// storage is the caller's and holds nothing but the bytes read into it.
class FileStream {
 public:
  FileStream(ScheduleFile& file, std::span<std::uint8_t> head, std::span<std::uint8_t> chunk)
      : file_(file), chunk_(chunk) {
    const std::size_t length = file_.Read(head);
    head_ = head.first(length);
    pointer_ = length;
    head_is_all_ = length < head.size();
  }

  std::span<const std::uint8_t> head() const { return head_; }

  // Hands the bytes from offset on to take(piece), piece by piece, for as long as take asks for
  // more: it returns how many more bytes it wants, 0 when it has all it needs. Each read asks
  // for no more than that. False when the file ends (or a read or a seek fails) first.
  template <class Take>
  bool Stream(std::uint64_t offset, Take&& take) {
    std::uint64_t wanted = take(std::span<const std::uint8_t>());
    if (offset < head_.size()) {
      wanted = take(head_.subspan(static_cast<std::size_t>(offset)));
      offset = head_.size();
    }
    if (wanted == 0) return true;
    if (head_is_all_) return false;  // the head's read met the end of the file
    if (offset != pointer_) {
      if (!file_.Seek(offset)) return false;
      pointer_ = offset;
    }
    for (;;) {
      const auto ask = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_.size(), wanted));
      const std::size_t got = file_.Read(chunk_.first(ask));
      pointer_ += got;
      wanted = take(std::span<const std::uint8_t>(chunk_.first(got)));
      if (wanted == 0) return true;
      if (got < ask) return false;  // the end of the file
    }
  }

 private:
  ScheduleFile& file_;
  std::span<const std::uint8_t> head_;
  bool head_is_all_ = false;
  std::span<std::uint8_t> chunk_;
  std::uint64_t pointer_ = 0;  // where the file pointer stands
};

// The entry choice over the table's bytes as they come in: EntryCount, then the entries. A
// value split between two pieces is put together in a small carry first.
class TableChoice {
 public:
  explicit TableChoice(std::uint32_t t) : t_(t) {}

  // Takes the next bytes of the table; returns how many more the choice needs. Until EntryCount
  // is known, a head's worth: the count and a table of up to a thousand entries come in one
  // read, and a larger table is read on in whole chunks.
  std::uint64_t operator()(std::span<const std::uint8_t> piece) {
    while (wanted_ > 0 && !piece.empty()) {
      if (carried_ > 0 || piece.size() < 4) {
        const std::size_t n = std::min(4 - carried_, piece.size());
        std::copy_n(piece.begin(), n, carry_.begin() + carried_);
        carried_ += n;
        piece = piece.subspan(n);
        if (carried_ == 4) {
          carried_ = 0;
          Take(carry_);
        }
      } else if (!counted_) {
        Take(piece.first(4));
        piece = piece.subspan(4);
      } else {
        // Whole entries straight from the piece; wanted_ counts whole entries here.
        const auto whole =
            static_cast<std::size_t>(std::min<std::uint64_t>(piece.size() / 4 * 4, wanted_));
        best_ = ChooseEntryInBytes(piece.first(whole), t_, best_);
        wanted_ -= whole;
        piece = piece.subspan(whole);
      }
    }
    return counted_ || wanted_ == 0 ? wanted_ : kScheduleHeadBytes;
  }

  std::uint32_t best() const { return best_; }

 private:
  void Take(std::span<const std::uint8_t> value) {
    if (counted_) {
      best_ = ChooseEntryInBytes(value, t_, best_);
      wanted_ -= 4;
      return;
    }
    counted_ = true;
    const auto count = static_cast<std::int32_t>(*u32le(value, 0));
    wanted_ = count > 0 ? 4 * static_cast<std::uint64_t>(count) : 0;
  }

  const std::uint32_t t_;
  std::uint32_t best_ = 0;    // start 0, record 0: what applies when no entry has started
  std::uint64_t wanted_ = 4;  // EntryCount first, then the entries' bytes
  bool counted_ = false;
  std::array<std::uint8_t, 4> carry_{};
  std::size_t carried_ = 0;
};

// The walk over the state records from offset 5 to record k, as their bytes come in: each
// record passed gives its length byte, record k its state byte.
class RecordWalk {
 public:
  explicit RecordWalk(std::uint8_t k) : k_(k) {}

  // Takes the bytes that follow those taken before (the first piece starts at offset 5);
  // returns how many more the walk may need: up to where record 255's state byte can lie.
  std::uint64_t operator()(std::span<const std::uint8_t> piece) {
    const std::uint64_t end = offset_ + piece.size();
    while (value_ < 0) {
      const std::uint64_t need = passed_ < k_ ? at_ + 1 : at_;
      if (need >= end) break;
      const std::uint8_t byte = piece[static_cast<std::size_t>(need - offset_)];
      if (passed_ < k_) {
        at_ += 2 + std::uint64_t{byte};
        ++passed_;
      } else {
        value_ = byte & 0x7F;
      }
    }
    offset_ = end;
    if (value_ >= 0) return 0;
    const std::uint64_t need = passed_ < k_ ? at_ + 1 : at_;
    return std::max<std::uint64_t>(kScheduleRecordsEnd, need + 1) - offset_;
  }

  std::optional<std::uint8_t> value() const {
    if (value_ < 0) return std::nullopt;
    return static_cast<std::uint8_t>(value_);
  }

 private:
  const int k_;
  int passed_ = 0;
  std::uint64_t at_ = kScheduleRecordsOffset;      // where the next record begins
  std::uint64_t offset_ = kScheduleRecordsOffset;  // where the next piece begins
  int value_ = -1;                                 // the state value once found
};

}  // namespace

std::optional<std::uint8_t> ReadScheduledStateValue(ScheduleFile& file, std::uint32_t t) {
  // On the stack and left unfilled: only the bytes a read put there are ever looked at.
  std::array<std::uint8_t, kScheduleHeadBytes> head;
  std::array<std::uint8_t, kScheduleChunkBytes> chunk;
  FileStream bytes(file, head, chunk);
  const auto table_offset = u32le(bytes.head(), 0);
  if (!table_offset) return std::nullopt;
  TableChoice choice(t);
  if (!bytes.Stream(*table_offset, choice)) return std::nullopt;
  RecordWalk walk(EntryRecord(choice.best()));
  if (!bytes.Stream(kScheduleRecordsOffset, walk)) return std::nullopt;
  return walk.value();
}

ScheduleResult ApplySchedule(TObjectRec& object, StandardClock& clock, ScheduleFileSystem& files) {
  // The mode is tested before the file's existence: outside coordinated mode neither outcome
  // writes anything, so the existence test would be a system call for nothing.
  if (double{Param(object, device::piSetMode).Value} != 1.0)
    return {ScheduleOutcome::NotCoordinated};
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
  Param(object, device::piSetOut1).Value = outputs.out1 ? 1.0 : 0.0;
  Param(object, device::piSetOut2).Value = outputs.out2 ? 1.0 : 0.0;
  Param(object, device::piSetOut3).Value = outputs.out3 ? 1.0 : 0.0;
  return {ScheduleOutcome::Applied};
}

}  // namespace toran::exchange
