#pragma once
// The pause before each new attempt to reach the broker: doubling from the first to the
// longest, and the first again once a connection was taken.
#include <algorithm>
#include <chrono>

namespace toran::gateway::mqtt {

class ReconnectDelay {
 public:
  explicit ReconnectDelay(std::chrono::seconds first = std::chrono::seconds(1),
                          std::chrono::seconds longest = std::chrono::seconds(60))
      : first_(first), longest_(longest), next_(first) {}
  std::chrono::seconds Next() {
    const auto now = next_;
    next_ = std::min(next_ * 2, longest_);
    return now;
  }
  void Reset() { next_ = first_; }

 private:
  std::chrono::seconds first_, longest_, next_;
};

}  // namespace toran::gateway::mqtt
