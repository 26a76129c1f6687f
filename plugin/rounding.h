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
  const double below = std::floor(v);
  const double fraction = v - below;  // exact: v and below are within one unit of each other
  double r = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) r = below + 1.0;
  if (r >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(r);
}

}  // namespace toran
