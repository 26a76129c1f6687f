#pragma once
// A double brought to the nearest integer, a half to the even neighbour, the slow and obvious
// way: the whole part below it and what is left over. A NaN has no nearest integer: where a
// number must still be had (a frame's bits, an output's state) the plug-in takes it as 0, and
// so does this; where a mode is read, a NaN is no mode, which the callers test themselves. Values beyond the 64-bit range stand at its ends.
#include <cmath>
#include <cstdint>
#include <limits>

namespace oracle {

inline std::int64_t NearestEven(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
  if (v <= -0x1p63) return std::numeric_limits<std::int64_t>::min();
  const double below = std::floor(v);
  const double rest = v - below;  // exact: 0 <= rest < 1
  std::int64_t n = static_cast<std::int64_t>(below);
  if (rest > 0.5) ++n;
  if (rest == 0.5 && n % 2 != 0) ++n;
  return n;
}

}  // namespace oracle
