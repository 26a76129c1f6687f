#pragma once
// The two clocks of the system, read from the OS.
//  - local date-time: the machine's local date and time, daylight saving included; it serves
//    LastExchange and every timing decision;
//  - local standard time: UTC minus the time zone's base bias, never the daylight bias; it
//    serves the clock fields sent to the cabinet and the schedule.
// Both are wall-clock readings (see plugin/date_time.h). The core never calls these: the
// exports read them and pass them in.
#include <chrono>
#include <string>

#include "host_interface/date_time.h"

namespace toran::platform {

using WallClock = std::chrono::sys_time<std::chrono::milliseconds>;

WallClock LocalNow();
// Reads the UTC time and the base bias once.
std::chrono::sys_seconds LocalStandardNow();

// "HH:MM:SS.mmm", the time of day of a wall-clock reading: the stamp of a program's log line.
std::string LogTimeText(WallClock t);
// LogTimeText of LocalNow().
std::string LogTimeNow();

}  // namespace toran::platform
