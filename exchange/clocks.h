#pragma once
// The two clocks as the exchange code sees them. The exports read them from the OS; tests pass
// fixed readings. Readings are wall-clock times (see plugin/date_time.h), not UTC instants.
#include <chrono>

namespace toran::exchange {

// The local date and time of the host machine, daylight saving included, to the millisecond.
using LocalTime = std::chrono::sys_time<std::chrono::milliseconds>;

// Local standard time: UTC minus the time zone's base bias, never the daylight bias.
class StandardClock {
 public:
  virtual std::chrono::sys_seconds LocalStandardNow() = 0;

 protected:
  ~StandardClock() = default;
};

// Both clocks of a request; the request code reads each of them at most once per call.
class ExchangeClocks : public StandardClock {
 public:
  virtual LocalTime LocalNow() = 0;

 protected:
  ~ExchangeClocks() = default;
};

}  // namespace toran::exchange
