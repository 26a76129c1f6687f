#pragma once
// The system's time zone: the UTC offset in force at a local wall-clock reading.
#include <chrono>
#include <functional>
#include <optional>

namespace toran::gateway::mqtt {

// Minutes east of UTC at the local reading (daylight saving included); nothing when the system
// cannot tell. In the hour that a change to standard time repeats, one of the two offsets.
std::optional<int> SystemLocalOffset(std::chrono::sys_seconds local);

// offset asked once for each quarter of an hour of local readings, the last answer kept: every
// change of a zone's offset falls on a quarter hour, and the system looks at its zone file at
// each ask (mktime), which is three file system calls for every state published.
using ZoneOffset = std::function<std::optional<int>(std::chrono::sys_seconds local)>;
ZoneOffset OncePerQuarterHour(ZoneOffset offset);

}  // namespace toran::gateway::mqtt
