#include "host/line_turns.h"

namespace toran::host {

void LineTurns::Add(std::size_t line, int object) {
  if (line >= lines_.size()) lines_.resize(line + 1);
  lines_[line].objects.push_back(object);
}

std::optional<int> LineTurns::Offer(std::size_t line,
                                    const std::function<OfferOutcome(int)>& offer) {
  if (line >= lines_.size() || lines_[line].objects.empty()) return std::nullopt;
  Turns& t = lines_[line];
  const std::size_t n = t.objects.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t at = (t.next + k) % n;
    switch (offer(t.objects[at])) {
      case OfferOutcome::kNothing:
        continue;
      case OfferOutcome::kLineNotFree:
        t.next = at;
        return t.objects[at];
      case OfferOutcome::kSent:
        t.next = (at + 1) % n;
        return t.objects[t.next];
    }
  }
  return std::nullopt;
}

}  // namespace toran::host
