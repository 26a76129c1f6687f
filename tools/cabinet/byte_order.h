#pragma once
// Little-endian readers and writers for the cabinet's frames. The caller has checked the
// length: each reads or writes exactly the bytes its name says, from the start of the span.
#include <cstdint>
#include <span>

namespace toran::tools {

inline std::uint16_t U16le(std::span<const std::uint8_t> p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t U32le(std::span<const std::uint8_t> p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void PutU16le(std::span<std::uint8_t> p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32le(std::span<std::uint8_t> p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace toran::tools
