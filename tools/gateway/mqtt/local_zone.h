#pragma once
// The system's time zone: the UTC offset in force at a local wall-clock reading.
#include <chrono>
#include <optional>

namespace toran::gateway::mqtt {

// Minutes east of UTC at the local reading (daylight saving included); nothing when the system
// cannot tell. In the hour that a change to standard time repeats, one of the two offsets.
std::optional<int> SystemLocalOffset(std::chrono::sys_seconds local);

}  // namespace toran::gateway::mqtt
