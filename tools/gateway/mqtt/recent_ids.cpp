#include "tools/gateway/mqtt/recent_ids.h"

namespace toran::gateway::mqtt {

void RecentIds::Forget(Clock::time_point now) {
  while (!order_.empty() && (order_.size() > most_ || now - order_.front().second >= keep_)) {
    const auto it = when_.find(order_.front().first);
    // A key remembered again later has a newer entry behind this one.
    if (it != when_.end() && it->second == order_.front().second) when_.erase(it);
    order_.pop_front();
  }
}

bool RecentIds::Seen(const std::string& key, Clock::time_point now) {
  Forget(now);
  if (const auto it = when_.find(key); it != when_.end() && now - it->second < keep_) return true;
  when_[key] = now;
  order_.emplace_back(key, now);
  Forget(now);
  return false;
}

}  // namespace toran::gateway::mqtt
