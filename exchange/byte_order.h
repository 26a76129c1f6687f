#pragma once
// Little-endian fields of the frames and of the schedule file. Readers are bounds-checked: a
// field that does not lie wholly within the bytes gives no value instead of reading past them.
// Writers take a span with room for the field (the caller sized it).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace toran::exchange {

inline std::optional<std::uint8_t> u8(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset >= bytes.size()) return std::nullopt;
  return bytes[offset];
}

inline std::optional<std::uint16_t> u16le(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 2) return std::nullopt;
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline std::optional<std::uint32_t> u32le(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
  return static_cast<std::uint32_t>(bytes[offset]) |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

inline void PutU16le(std::span<std::uint8_t, 2> out, std::uint16_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutU32le(std::span<std::uint8_t, 4> out, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace toran::exchange
