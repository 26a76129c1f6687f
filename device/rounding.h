#pragma once
// Rounding of host doubles to integers: to the nearest integer, a half to the even neighbour.
// Written by hand so that it does not depend on the FPU rounding mode the host has set. A host
// value that is NaN gives 0; one beyond the 64-bit range saturates to the 64-bit limits.
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace toran::device {

inline std::int64_t RoundHalfEven(double v) {
  // Worked on the double's bits, with no floating-point operation: on 32-bit x86 both
  // std::floor (which saves and restores the whole FPU environment) and a conversion to an
  // integer (which switches the FPU's rounding mode twice) cost more than all the rest of a
  // request's building.
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent == 0x7FF && fraction != 0) return 0;  // NaN
  // 2^63 and beyond (infinities too) saturate; -2^63 itself is the lower limit.
  if (exponent >= 1023 + 63)
    return negative ? std::numeric_limits<std::int64_t>::min()
                    : std::numeric_limits<std::int64_t>::max();
  if (exponent < 1023 - 1) return 0;  // below one half, zero and subnormals included
  // |v| = mantissa * 2^(exponent - 1075).
  const std::uint64_t mantissa = fraction | std::uint64_t{1} << 52;
  std::uint64_t magnitude;
  if (exponent >= 1075) {
    magnitude = mantissa << (exponent - 1075);  // a whole number below 2^63
  } else {
    const int shift = 1075 - exponent;  // 1 to 53
    magnitude = mantissa >> shift;
    const std::uint64_t rest = mantissa & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (magnitude & 1) != 0)) ++magnitude;
  }
  return negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

// The nearest integer where a mode or a choice is read from a host double: a NaN has none, so it
// matches no mode (RoundHalfEven's 0 would read as autonomous control). Infinities and values
// beyond the 64-bit range saturate as in RoundHalfEven, and so match no mode either.
inline std::optional<std::int64_t> NearestInteger(double v) {
  if (v != v) return std::nullopt;
  return RoundHalfEven(v);
}

}  // namespace toran::device
