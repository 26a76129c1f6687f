#pragma once
// The commands answered lately, by cabinet and id. QoS 1 delivers at least once: after a
// reconnection the broker may send a command again whose acknowledgement it did not get, and
// a command with the id of one answered lately is that redelivery.
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

namespace toran::gateway::mqtt {

class RecentIds {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RecentIds(std::chrono::seconds keep = std::chrono::minutes(10), std::size_t most = 4096)
      : keep_(keep), most_(most) {}

  // True when key was remembered less than keep before now; otherwise remembers it and gives
  // false. At most `most` keys are kept, the oldest forgotten first.
  bool Seen(const std::string& key, Clock::time_point now);
  std::size_t size() const { return when_.size(); }

 private:
  void Forget(Clock::time_point now);
  std::chrono::seconds keep_;
  std::size_t most_;
  std::unordered_map<std::string, Clock::time_point> when_;
  std::deque<std::pair<std::string, Clock::time_point>> order_;
};

}  // namespace toran::gateway::mqtt
