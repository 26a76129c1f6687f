// 64-bit time_t on 32-bit Linux as well, for readings after 2038 (this file only: no time_t
// crosses its interface).
#define _FILE_OFFSET_BITS 64
#define _TIME_BITS 64
#include "tools/gateway/mqtt/local_zone.h"

#include <ctime>
#include <utility>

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

ZoneOffset OncePerQuarterHour(ZoneOffset offset) {
  struct Kept {
    long long quarter = 0;
    bool known = false;
    std::optional<int> minutes;
  };
  return [offset = std::move(offset), kept = Kept()](std::chrono::sys_seconds local) mutable {
    using Quarters = std::chrono::duration<long long, std::ratio<900>>;
    const long long quarter = std::chrono::floor<Quarters>(local.time_since_epoch()).count();
    if (!kept.known || kept.quarter != quarter) {
      kept = {quarter, true, offset ? offset(local) : std::nullopt};
    }
    return kept.minutes;
  };
}

}  // namespace toran::gateway::mqtt
