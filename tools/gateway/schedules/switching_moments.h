#pragma once
// When each output of a year schedule switches next, as the cabinet's clock will reach it: the
// clock counts the device year, which has a 29 February in every year, so in a year without
// one its 29 February never comes and what starts on it comes at 1 March 00:00.
#include <array>
#include <chrono>
#include <vector>

#include "exchange/year_schedule.h"

namespace toran::gateway::schedules {

struct Switch {
  std::chrono::sys_seconds at;  // the cabinet's local standard time
  bool on = false;              // the state it switches to
  bool operator==(const Switch&) const = default;
};

// The next `count` switches of outputs 1, 2 and 3 after local_standard_now, looked for over the
// rest of this year and the two after it; fewer when the schedule switches an output less often.
std::array<std::vector<Switch>, 3> NextSwitches(const exchange::YearSchedule& schedule,
                                                std::chrono::sys_seconds local_standard_now,
                                                std::size_t count = 3);

}  // namespace toran::gateway::schedules
