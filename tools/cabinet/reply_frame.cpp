/*
 * Picks the fields out of a reply frame by fixed byte offsets, after one check of length and
 * marker.
 */
#include "tools/cabinet/reply_frame.h"

#include "exchange/byte_order.h"
#include "tools/cabinet/cabinet_emulator.h"

namespace toran::tools {

std::optional<ReplyFields> ReadReply(std::span<const std::uint8_t> b) {
  // The length is tested first, so byte 5 exists when it is read.
  if (b.size() < kReplySize || b[5] != 0x22) return std::nullopt;
  ReplyFields f;
  f.seconds_left = exchange::u32le(b, 6).value_or(0);  // all within the 20 bytes
  f.year_offset = b[10];
  f.mode_outputs = b[11];
  f.fault_code = exchange::u16le(b, 12).value_or(0);
  // The high half of byte 15 is masked off: bytes 0x34 and 0xF2 give 0x0234.
  f.checks = static_cast<std::uint16_t>(b[14] | (b[15] & 0x0F) << 8);
  f.tamper = (b[18] & 1) != 0;
  f.repoll = b[19] != 0;
  return f;
}

}  // namespace toran::tools
