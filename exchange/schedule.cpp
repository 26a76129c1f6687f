#include "exchange/schedule.h"

#include "exchange/byte_order.h"

namespace toran::exchange {

std::uint32_t ChooseEntryInBytes(std::span<const std::uint8_t> table, std::uint32_t t,
                                 std::uint32_t best) {
  const std::size_t whole = table.size() / 4 * 4;
  for (std::size_t at = 0; at < whole; at += 4) {
    const std::uint32_t entry = *u32le(table, at);  // in bounds: at + 4 <= whole
    if (EntryTakesOver(entry, best, t)) best = entry;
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
