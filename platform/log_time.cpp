/*
 * Formats the time of day of a wall-clock reading as fixed-width text for log lines.
 */
#include <cstdio>

#include "platform/clock.h"

namespace toran::platform {

std::string LogTimeText(WallClock t) {
  using namespace std::chrono;
  // floor rounds toward the past where a plain cast would truncate toward zero: 1 ms before 1970
  // gives 23:59:59.999.
  const hh_mm_ss<milliseconds> time{t - floor<days>(t)};  // before 1970 too: from its midnight
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()));
  return text;
}

std::string LogTimeNow() {
  return LogTimeText(LocalNow());
}

}  // namespace toran::platform
