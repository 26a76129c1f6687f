#pragma once
// The fields of a 20-byte reply frame, read back for the host's exchange log.
#include <cstdint>
#include <optional>
#include <span>

namespace toran::tools {

struct ReplyFields {
  std::uint32_t seconds_left = 0;
  std::uint8_t year_offset = 0;
  std::uint8_t mode_outputs = 0;
  std::uint16_t fault_code = 0;
  std::uint16_t checks = 0;  // bytes 14 and 15 as one word, phase C in bits 8 to 11
  bool tamper = false;
  bool repoll = false;

  int Mode() const { return mode_outputs & 0x0F; }
  bool Output(int i) const { return (mode_outputs & (0x80 >> i)) != 0; }
};

// Nothing when the bytes are fewer than 20 or byte 5 is not the marker 0x22.
std::optional<ReplyFields> ReadReply(std::span<const std::uint8_t> bytes);

}  // namespace toran::tools
