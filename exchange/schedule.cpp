#include "exchange/schedule.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Reads n entries from the last back: one whose t minus start is below limit takes over (one
// comparison: an entry that starts after t wraps to 2^32 - 2^24 or more), so of equal ones the
// first met, the last in the table, wins.
inline void TakeOverFromEnd(const std::uint8_t* entries, std::size_t n, std::uint32_t t,
                            std::uint64_t& limit, const std::uint8_t*& winner) {
  for (std::size_t i = n; i-- > 0;) {
    const std::uint32_t d = t - EntryStart(EntryAt(entries + 4 * i));
    if (d < limit) {
      limit = d;
      winner = entries + 4 * i;
    }
  }
}

#if defined(__SSE2__)
// The coarse pass: a block of 64 entries is read entry by entry only when one of its entries'
// (t - start) >> 9, capped at 32767, is at most that of the span to beat; as the coarse value
// never falls while the span grows, no entry that takes over is missed. For a t of the device
// year every start not after t gives less than 32767, every start after it 32767. The values fit
// signed 16-bit lanes: eight entries go through two masks, two subtractions, two shifts, one
// saturating pack and one 16-bit minimum (SSE2 has no 32-bit minimum).
constexpr std::size_t kBlockEntries = 64;
constexpr int kCoarseShift = 9;
constexpr std::uint64_t kCoarseCap = 32767;

inline __m128i CoarseBound(std::uint64_t limit) {
  return _mm_set1_epi16(static_cast<short>(std::min(kCoarseCap, (limit - 1) >> kCoarseShift)));
}

inline bool MayTakeOver(const std::uint8_t* block, __m128i now, __m128i bound) {
  const __m128i starts = _mm_set1_epi32(0x00FFFFFF);
  __m128i least = _mm_set1_epi16(static_cast<short>(kCoarseCap));
  for (std::size_t i = 0; i < kBlockEntries; i += 8) {
    const auto* p = reinterpret_cast<const __m128i*>(block + 4 * i);
    const __m128i a = _mm_and_si128(_mm_loadu_si128(p), starts);
    const __m128i b = _mm_and_si128(_mm_loadu_si128(p + 1), starts);
    const __m128i coarse_a = _mm_srli_epi32(_mm_sub_epi32(now, a), kCoarseShift);
    const __m128i coarse_b = _mm_srli_epi32(_mm_sub_epi32(now, b), kCoarseShift);
    least = _mm_min_epi16(least, _mm_packs_epi32(coarse_a, coarse_b));
  }
  return _mm_movemask_epi8(_mm_cmpgt_epi16(least, bound)) != 0xFFFF;  // a lane at most bound
}
#endif

}  // namespace

std::uint32_t ChooseEntryInBytes(std::span<const std::uint8_t> table, std::uint32_t t,
                                 std::uint32_t best) {
  // EntryTakesOver needs a start between best's and t: a best that starts after t stays.
  if (EntryStart(best) > t) return best;
  // The table is read from its end back, so that the first entry met with the least t minus its
  // start is the last of them in the table; best, carried over from earlier in the table, loses
  // a tie to any entry here. The loop keeps that span and where the winner stands, and reads the
  // winner once at the end.
  std::uint64_t limit = std::uint64_t{t - EntryStart(best)} + 1;
  const std::uint8_t* winner = nullptr;
  const std::size_t n = table.size() / 4;  // whole entries only
#if defined(__SSE2__)
  // Whole blocks behind the entries that follow the last of them; after the last few blocks a
  // block seldom passes the coarse pass in a table sorted by start time, as a schedule tool
  // writes it, or in no order. A table sorted the other way round is read entry by entry
  // throughout.
  const std::size_t whole = n / kBlockEntries * kBlockEntries;
  TakeOverFromEnd(table.data() + 4 * whole, n - whole, t, limit, winner);
  const __m128i now = _mm_set1_epi32(static_cast<int>(t));
  __m128i bound = CoarseBound(limit);
  for (std::size_t end = whole; end > 0; end -= kBlockEntries) {
    const std::uint8_t* const block = table.data() + 4 * (end - kBlockEntries);
    if (!MayTakeOver(block, now, bound)) continue;
    TakeOverFromEnd(block, kBlockEntries, t, limit, winner);
    bound = CoarseBound(limit);
  }
#else
  TakeOverFromEnd(table.data(), n, t, limit, winner);
#endif
  return winner != nullptr ? EntryAt(winner) : best;
}

std::optional<std::uint8_t> FindStateValue(std::span<const std::uint8_t> file, std::uint8_t k) {
  std::size_t at = kScheduleRecordsOffset;
  for (int passed = 0; passed < k; ++passed) {
    // The state byte is let go; n says how many bytes follow it and the length byte.
    const auto length = u8(file, at + 1);
    if (!length) return std::nullopt;
    at += 2u + *length;
  }
  const auto state = u8(file, at);
  if (!state) return std::nullopt;
  return static_cast<std::uint8_t>(*state & 0x7F);
}

}  // namespace toran::exchange
