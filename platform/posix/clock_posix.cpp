#include <time.h>

#include "platform/clock.h"

namespace toran::platform {

WallClock LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  using namespace std::chrono;
  const sys_seconds wall = sys_seconds{seconds{now.tv_sec}} + seconds{local.tm_gmtoff};
  return wall + milliseconds{now.tv_nsec / 1000000};
}

std::chrono::sys_seconds LocalStandardNow() {
  tzset();  // sets timezone: seconds west of UTC of the zone's standard time
  const time_t now = time(nullptr);
  return std::chrono::sys_seconds{std::chrono::seconds{now - timezone}};
}

}  // namespace toran::platform
