#include "exchange/schedule.h"

#include <bit>
#include <cstring>

#include "exchange/byte_order.h"

namespace toran::exchange {
namespace {

// An entry of the table as it lies in memory: little-endian, as on the x86 targets, read as one
// 32-bit load. The caller keeps p + 4 within the table.
static_assert(std::endian::native == std::endian::little);
inline std::uint32_t EntryAt(const std::uint8_t* p) {
  std::uint32_t entry;
  std::memcpy(&entry, p, sizeof entry);
  return entry;
}

}  // namespace

std::uint32_t ChooseEntryInBytes(std::span<const std::uint8_t> table, std::uint32_t t,
                                 std::uint32_t best) {
  // EntryTakesOver needs a start between best's and t: a best that starts after t stays.
  if (EntryStart(best) > t) return best;
  // EntryTakesOver as one unsigned comparison: with best starting at or before t, an entry
  // takes over exactly when t minus its start is at most t minus best's start (an entry that
  // starts after t wraps to 2^32 - 2^24 or more). The loop keeps only that span and where the
  // winner stands, and reads the winner once at the end: with the bounds test and the two
  // comparisons out of it, it costs about 1.5 times a plain pass over the table, sorted or not,
  // not 5 times.
  std::uint32_t span = t - EntryStart(best);
  const std::uint8_t* winner = nullptr;
  const std::uint8_t* const end = table.data() + table.size() / 4 * 4;  // whole entries only
#pragma GCC unroll 4
  for (const std::uint8_t* p = table.data(); p != end; p += 4) {
    const std::uint32_t d = t - EntryStart(EntryAt(p));
    if (d <= span) {
      winner = p;
      span = d;
    }
  }
  return winner != nullptr ? EntryAt(winner) : best;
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
