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

// The coarse pass of the entry choice over a block: the least (t - start) >> 9 over its entries,
// capped at 32767. For a t of the device year every start not after t gives less than 32767 and
// every start after it, whose t minus start wraps, 32767. The value fits a signed 16-bit lane:
// with SSE2 eight entries go through two subtractions, two shifts, one saturating pack and one
// 16-bit minimum (SSE2 has no 32-bit minimum). Since the coarse value never falls as the span
// grows, an entry can take over only where it is at most that of the span to beat.
constexpr std::size_t kBlockEntries = 64;
constexpr int kCoarseShift = 9;
constexpr std::uint32_t kCoarseNone = 32767;

inline std::uint32_t CoarseSpan(std::uint32_t entry, std::uint32_t t) {
  return std::min(kCoarseNone, (t - EntryStart(entry)) >> kCoarseShift);
}

std::uint32_t LeastCoarseSpan(const std::uint8_t* block, std::size_t n, std::uint32_t t) {
  std::uint32_t least = kCoarseNone;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i starts = _mm_set1_epi32(0x00FFFFFF);
  const __m128i now = _mm_set1_epi32(static_cast<int>(t));
  __m128i lanes = _mm_set1_epi16(static_cast<short>(kCoarseNone));
  for (; i + 8 <= n; i += 8) {
    const auto* p = reinterpret_cast<const __m128i*>(block + 4 * i);
    const __m128i a = _mm_and_si128(_mm_loadu_si128(p), starts);
    const __m128i b = _mm_and_si128(_mm_loadu_si128(p + 1), starts);
    const __m128i coarse_a = _mm_srli_epi32(_mm_sub_epi32(now, a), kCoarseShift);
    const __m128i coarse_b = _mm_srli_epi32(_mm_sub_epi32(now, b), kCoarseShift);
    lanes = _mm_min_epi16(lanes, _mm_packs_epi32(coarse_a, coarse_b));
  }
  lanes = _mm_min_epi16(lanes, _mm_shuffle_epi32(lanes, 0x4E));
  lanes = _mm_min_epi16(lanes, _mm_shuffle_epi32(lanes, 0xB1));
  lanes = _mm_min_epi16(lanes, _mm_shufflelo_epi16(lanes, 0xB1));
  least = static_cast<std::uint16_t>(_mm_cvtsi128_si32(lanes));
#endif
  for (; i < n; ++i) least = std::min(least, CoarseSpan(EntryAt(block + 4 * i), t));
  return least;
}

}  // namespace

std::uint32_t ChooseEntryInBytes(std::span<const std::uint8_t> table, std::uint32_t t,
                                 std::uint32_t best) {
  // EntryTakesOver needs a start between best's and t: a best that starts after t stays.
  if (EntryStart(best) > t) return best;
  // The table is walked from its end back, a block at a time: the first entry met with the least
  // t minus its start is the last of them in the table. An entry takes over when t minus its
  // start is below `limit` (one comparison: an entry that starts after t wraps to 2^32 - 2^24 or
  // more); best, carried over from earlier in the table, loses a tie to any entry here. A block
  // is read entry by entry only when its coarse pass says it may hold one that takes over: after
  // the last few blocks that is seldom in a table sorted by start time, as a schedule tool writes
  // it, or in no order. A table sorted the other way round is read entry by entry throughout.
  std::uint64_t limit = std::uint64_t{t - EntryStart(best)} + 1;
  const std::uint8_t* winner = nullptr;
  for (std::size_t end = table.size() / 4; end > 0;) {  // whole entries only
    const std::size_t begin = end > kBlockEntries ? end - kBlockEntries : 0;
    const std::uint8_t* const block = table.data() + 4 * begin;
    const std::size_t n = end - begin;
    // A few entries are read straight away: their coarse pass would cost as much.
    if (n < 16 || LeastCoarseSpan(block, n, t) <= (limit - 1) >> kCoarseShift) {
      for (std::size_t i = n; i-- > 0;) {
        const std::uint32_t d = t - EntryStart(EntryAt(block + 4 * i));
        if (d < limit) {
          limit = d;
          winner = block + 4 * i;
        }
      }
    }
    end = begin;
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
