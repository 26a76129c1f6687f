#include "cabinet/request_assembler.h"

namespace toran::cabinet {

RequestAssembler::Fed RequestAssembler::Feed(std::span<const std::uint8_t> bytes,
                                             Clock::time_point now) {
  Fed fed;
  // Must run before last_ becomes now, since staleness is measured from the previous arrival.
  fed.dropped = DropStale(now);
  last_ = now;
  partial_.insert(partial_.end(), bytes.begin(), bytes.end());
  std::size_t start = 0;
  // 02 AA BB 05 gives the frame 02 AA BB and keeps 05; a zero byte is a whole frame by itself.
  while (start < partial_.size() && partial_.size() - start >= partial_[start] + 1u) {
    const std::size_t size = partial_[start] + 1u;
    fed.frames.emplace_back(partial_.begin() + static_cast<std::ptrdiff_t>(start),
                            partial_.begin() + static_cast<std::ptrdiff_t>(start + size));
    start += size;
  }
  partial_.erase(partial_.begin(), partial_.begin() + static_cast<std::ptrdiff_t>(start));
  return fed;
}

std::optional<RequestAssembler::Clock::time_point> RequestAssembler::StaleAt() const {
  if (partial_.empty()) return std::nullopt;
  return last_ + gap_limit_;
}

std::vector<std::uint8_t> RequestAssembler::DropStale(Clock::time_point now) {
  if (partial_.empty() || now < last_ + gap_limit_) return {};
  std::vector<std::uint8_t> dropped = std::move(partial_);
  partial_.clear();
  return dropped;
}

}  // namespace toran::cabinet
