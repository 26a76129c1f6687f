#pragma once
// One row of the benchmark table, printed alike by the native and the Windows programs so that
// `./project bench` shows one table: the case, its median time per call, the median time per
// call of its floor measured in the same run, and their ratio.
#include <cstdio>
#include <string>

namespace bench {

inline std::string TimeText(double seconds) {
  char text[32];
  if (seconds < 0) return "-";
  if (seconds < 1e-6)
    std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
  else if (seconds < 1e-3)
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  else
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  return text;
}

inline void PrintHeader() {
  std::printf("%-52s %12s %12s %7s  %s\n", "case", "median/call", "floor/call", "ratio", "floor");
}

// floor_seconds < 0: the case has no floor.
inline void PrintRow(const std::string& name, double seconds, double floor_seconds,
                     const std::string& floor_name) {
  char ratio[16] = "-";
  if (floor_seconds > 0) std::snprintf(ratio, sizeof ratio, "%.2f", seconds / floor_seconds);
  std::printf("%-52s %12s %12s %7s  %s\n", name.c_str(), TimeText(seconds).c_str(),
              TimeText(floor_seconds).c_str(), ratio, floor_name.c_str());
  std::fflush(stdout);
}

}  // namespace bench
