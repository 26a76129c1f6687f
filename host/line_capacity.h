#pragma once
// Whether a line carries the polls of its objects. An object is served while it gets a request
// within its poll period and the retries its failure limit allows: a dead link would have
// brought the no-link fault by then, so an object that waited longer without a request is not
// served (the line is taken by its neighbours, babbles, or is too slow for them all), and the
// host says so instead of showing its old values as current. Platform-neutral.
#include <chrono>
#include <string>
#include <vector>

#include "host/site_config.h"

namespace toran::host {

// The plug-in repeats an unanswered request after this long.
inline constexpr std::chrono::seconds kRetryInterval{10};

// The longest an object may wait for a request and still be served: its poll period and one
// retry interval for each request its failure limit allows (at least one).
std::chrono::milliseconds LongestWithoutRequest(double poll_seconds, double failure_limit);

// What one exchange of the object takes on its line at least: the request and a reply of 20
// bytes at the line's baud rate (nothing on TCP), and the silence of the gap limit before the
// next request.
std::chrono::microseconds ExchangeTime(const ObjectConfig& object);

struct LineLoad {
  std::string line;  // the line's setting, as written
  std::size_t objects = 0;
  double needed = 0;         // exchanges a second the polls ask for
  double carried = 0;        // exchanges a second the line carries at most
  std::size_t unserved = 0;  // objects that wait longer than they may, in fair turns
};

// Each real line of the site (emulated cabinets have none), in the order of their first object.
std::vector<LineLoad> LineLoads(const std::vector<ObjectConfig>& objects);

// One line for --check: the lines, their objects, the busiest line's load against what it
// carries, and the objects that cannot be served, with the lines that cannot serve them.
std::string CapacityText(const std::vector<ObjectConfig>& objects);

}  // namespace toran::host
