#pragma once
// Request frames out of the bytes of a line, as a cabinet takes them: a frame is its first byte
// plus 1 bytes long. The start of a frame after which the line stayed silent for the gap limit
// is dropped as noise, so that the next frame is read from its own first byte: when the gap
// runs out (the caller looks at StaleAt), or else when the next bytes come.
// Platform-neutral: the caller passes the time each piece arrived.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace toran::cabinet {

class RequestAssembler {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RequestAssembler(std::chrono::milliseconds gap_limit) : gap_limit_(gap_limit) {}

  struct Fed {
    std::vector<std::uint8_t> dropped;              // the stale start of a frame, if any
    std::vector<std::vector<std::uint8_t>> frames;  // the frames now whole, in order
  };
  Fed Feed(std::span<const std::uint8_t> bytes, Clock::time_point now);
  // When the unfinished frame held goes stale, or nothing when none is held.
  std::optional<Clock::time_point> StaleAt() const;
  // The unfinished frame, dropped, when it is stale at now; else nothing.
  std::vector<std::uint8_t> DropStale(Clock::time_point now);

 private:
  std::chrono::milliseconds gap_limit_;
  std::vector<std::uint8_t> partial_;
  Clock::time_point last_{};
};

}  // namespace toran::cabinet
