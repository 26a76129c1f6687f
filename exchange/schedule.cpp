#include "exchange/schedule.h"

#include "exchange/byte_order.h"

namespace toran::exchange {
namespace {

// An entry of the table, little-endian; the caller keeps p + 4 within the table.
inline std::uint32_t EntryAt(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::uint32_t ChooseEntryInBytes(std::span<const std::uint8_t> table, std::uint32_t t,
                                 std::uint32_t best) {
  // EntryTakesOver needs a start between best's and t: a best that starts after t stays.
  if (EntryStart(best) > t) return best;
  // EntryTakesOver as one unsigned comparison: with best starting at or before t, an entry
  // takes over exactly when t minus its start is at most t minus best's start (an entry that
  // starts after t wraps to 2^32 - 2^24 or more). With the bounds test and the two comparisons
  // out of the loop the compiler keeps it in registers: the pass costs about 1.5 times a plain
  // pass over the table, not 5 times.
  std::uint32_t span = t - EntryStart(best);
  const std::uint8_t* p = table.data();
  const std::size_t whole = table.size() / 4 * 4;
#pragma GCC unroll 4
  for (std::size_t at = 0; at < whole; at += 4) {
    const std::uint32_t entry = EntryAt(p + at);  // in bounds: at + 4 <= whole
    const std::uint32_t d = t - EntryStart(entry);
    if (d <= span) {
      best = entry;
      span = d;
    }
  }
  return best;
}

std::optional<std::uint8_t> FindStateValue(std::span<const std::uint8_t> file, std::uint8_t k) {
  std::size_t at = kScheduleRecordsOffset;
  for (int passed = 0; passed < k; ++passed) {
    // The state byte is let go; n says how many bytes follow it and the length byte.
    const auto length = u8(file, at + 1);
    if (!length) return std::nullopt;
    at += 2 + *length;
  }
  const auto state = u8(file, at);
  if (!state) return std::nullopt;
  return static_cast<std::uint8_t>(*state & 0x7F);
}

}  // namespace toran::exchange
