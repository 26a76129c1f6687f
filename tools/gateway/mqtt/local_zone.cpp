// 64-bit time_t on 32-bit Linux as well, for readings after 2038 (this file only: no time_t
// crosses its interface).
#define _FILE_OFFSET_BITS 64
#define _TIME_BITS 64
#include "tools/gateway/mqtt/local_zone.h"

#include <ctime>

namespace toran::gateway::mqtt {

std::optional<int> SystemLocalOffset(std::chrono::sys_seconds local) {
  const std::time_t as_if_utc = static_cast<std::time_t>(local.time_since_epoch().count());
  std::tm fields{};
  if (!gmtime_r(&as_if_utc, &fields)) return std::nullopt;
  fields.tm_isdst = -1;  // the system decides whether daylight saving is in force then
  const std::time_t utc = std::mktime(&fields);
  if (utc == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<int>((as_if_utc - utc) / 60);
}

}  // namespace toran::gateway::mqtt
