#pragma once
// Rounding of host doubles to integers: to the nearest integer, a half to the even neighbour.
// Written by hand so that it does not depend on the FPU rounding mode the host has set. A host
// value that is NaN gives 0; one beyond the 64-bit range saturates to the 64-bit limits.
#include <cmath>
#include <cstdint>
#include <limits>

namespace toran {

inline std::int64_t RoundHalfEven(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (v >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (v < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  // The floor through the integer conversion, not std::floor: on 32-bit x86 the C library's
  // floor saves and restores the whole FPU environment, which costs more than the rest of a
  // reply's decoding. Exact: within the 64-bit range the truncated value is representable.
  std::int64_t below = static_cast<std::int64_t>(v);  // toward zero
  if (static_cast<double>(below) > v) --below;        // a negative fraction: one lower
  const double fraction = v - static_cast<double>(below);  // exact, in [0, 1)
  // below + 1 cannot overflow: the largest double under 2^63 is a whole number.
  if (fraction > 0.5 || (fraction == 0.5 && (below & 1) != 0)) ++below;
  return below;
}

}  // namespace toran
