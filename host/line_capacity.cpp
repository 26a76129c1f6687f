#include "host/line_capacity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/host_texts.h"

namespace toran::host {
namespace {

constexpr std::size_t kReplyBytes = 20;  // a reply as the cabinet sends it
constexpr double kMostFailures = 1000;   // beyond this a limit waits longer than any site cares

std::string Rate(double per_second) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", per_second);
  return text;
}

// The time of one round of fair turns on a line that is asked for more than it carries: each
// object has at most one exchange in a round, one that is due in every round when its poll
// period is shorter than the round, else in a share of them. The round T is where
// T = sum of t * min(1, T / poll) over the objects; 0 when the line carries every poll.
double RoundSeconds(const std::vector<std::pair<double, double>>& time_and_poll) {
  double load = 0, longest = 0;
  for (const auto& [t, poll] : time_and_poll) {
    load += t / poll;
    longest += t;
  }
  if (load <= 1.0) return 0;
  double low = 0, high = longest;  // the equation holds between them
  for (int i = 0; i < 100; ++i) {
    const double mid = (low + high) / 2;
    double round = 0;
    for (const auto& [t, poll] : time_and_poll) round += t * std::min(1.0, mid / poll);
    (round > mid ? low : high) = mid;
  }
  return high;
}

}  // namespace

std::chrono::milliseconds LongestWithoutRequest(double poll_seconds, double failure_limit) {
  const double retries =
      std::isfinite(failure_limit) ? std::clamp(failure_limit, 1.0, kMostFailures) : kMostFailures;
  const double poll = std::isfinite(poll_seconds) ? std::clamp(poll_seconds, 0.0, 1e9) : 1e9;
  const double seconds = poll + retries * static_cast<double>(kRetryInterval.count());
  return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}

std::chrono::microseconds ExchangeTime(const ObjectConfig& object) {
  using std::chrono::microseconds;
  const microseconds gap = std::chrono::milliseconds(object.timing.gap_limit_ms);
  const auto bytes = static_cast<long long>(object.address.size() + 13 + kReplyBytes);
  return gap + std::chrono::duration_cast<microseconds>(CharacterTime(object.link) * bytes);
}

std::vector<LineLoad> LineLoads(const std::vector<ObjectConfig>& objects) {
  std::vector<LineLoad> loads;
  std::vector<std::string> names;
  std::vector<std::vector<const ObjectConfig*>> on;
  for (const ObjectConfig& o : objects) {
    if (o.link.kind == LineKind::kEmulator) continue;
    const std::string name = o.link.Name();
    const auto index =
        static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    if (index == names.size()) {
      names.push_back(name);
      on.emplace_back();
      loads.push_back(LineLoad{o.link.Text(), 0, 0, 0, 0});
    }
    on[index].push_back(&o);
  }
  for (std::size_t i = 0; i < loads.size(); ++i) {
    LineLoad& load = loads[i];
    std::vector<std::pair<double, double>> time_and_poll;
    double busy = 0;
    for (const ObjectConfig* o : on[i]) {
      const double t = std::chrono::duration<double>(ExchangeTime(*o)).count();
      const double poll = std::max(o->poll_seconds, 1e-3);
      time_and_poll.emplace_back(t, poll);
      load.needed += 1.0 / poll;
      busy += t;
    }
    load.objects = on[i].size();
    load.carried = busy > 0 ? static_cast<double>(load.objects) / busy : 0;
    const double round = RoundSeconds(time_and_poll);
    for (std::size_t k = 0; k < on[i].size(); ++k) {
      const ObjectConfig& o = *on[i][k];
      const double wait = std::max(time_and_poll[k].second, round);
      const double may =
          std::chrono::duration<double>(LongestWithoutRequest(o.poll_seconds, o.failure_limit))
              .count();
      if (wait > may) ++load.unserved;
    }
  }
  return loads;
}

std::string CapacityText(const std::vector<ObjectConfig>& objects) {
  const std::vector<LineLoad> loads = LineLoads(objects);
  if (loads.empty()) return Say(HostText::kCapacityNoLines);
  std::size_t on_lines = 0, unserved = 0;
  const LineLoad* busiest = &loads.front();
  std::string which;
  for (const LineLoad& l : loads) {
    on_lines += l.objects;
    unserved += l.unserved;
    if (l.needed * busiest->carried > busiest->needed * l.carried) busiest = &l;
    if (l.unserved > 0)
      which += (which.empty() ? "" : ", ") +
               Say(HostText::kCapacityOfLine,
                   {l.line, std::to_string(l.unserved), std::to_string(l.objects)});
  }
  std::string out =
      Say(HostText::kCapacityLines, {std::to_string(loads.size()), std::to_string(on_lines),
                                     busiest->line, Rate(busiest->needed), Rate(busiest->carried)});
  out += unserved == 0 ? Say(HostText::kCapacityServed)
                       : Say(HostText::kCapacityUnserved, {std::to_string(unserved), which});
  return out;
}

}  // namespace toran::host
