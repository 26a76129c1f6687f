/*
 * Reads the system's time as wall-clock values: one local with daylight saving applied, one
 * derived from UTC without it.
 */
#include <windows.h>

#include "platform/clock.h"

namespace toran::platform {
namespace {

WallClock FromSystemTime(const SYSTEMTIME& st) {
  using namespace std::chrono;
  const sys_days day = year{st.wYear} / st.wMonth / st.wDay;
  return day + hours{st.wHour} + minutes{st.wMinute} + seconds{st.wSecond} +
         milliseconds{st.wMilliseconds};
}

}  // namespace

WallClock LocalNow() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return FromSystemTime(st);
}

std::chrono::sys_seconds LocalStandardNow() {
  SYSTEMTIME utc;
  GetSystemTime(&utc);
  TIME_ZONE_INFORMATION zone;
  GetTimeZoneInformation(&zone);  // Bias: minutes to add to local time to give UTC
  // Bias is negative east of UTC: at UTC+3 it is -180, so 09:00 UTC gives 12:00.
  return std::chrono::floor<std::chrono::seconds>(FromSystemTime(utc)) -
         std::chrono::minutes{zone.Bias};
}

}  // namespace toran::platform
