/*
 * Maps event kinds to the names the journal stores and back, and decides which kinds start open.
 */
#include "tools/gateway/journal/event.h"

#include <string_view>

namespace toran::gateway::journal {

namespace {

// Indexed by the enum's value, so the order must match EventKind. Stored rows hold these names, so
// renaming one stops older rows from being recognised.
constexpr const char* kNames[kEventKinds] = {
    "link_lost",      "link_back",       "fault_raised",    "fault_cleared", "door_opened",
    "door_closed",    "output_differs",  "output_agrees",   "mode_changed",  "command_taken",
    "command_refused", "schedule_pushed", "schedule_refused"};

}  // namespace

// A value out of range gives an empty string, not null, so callers can build a std::string from
// it.
const char* EventName(EventKind kind) {
  const auto i = static_cast<int>(kind);
  return i >= 0 && i < kEventKinds ? kNames[i] : "";
}

std::optional<EventKind> EventOfName(std::string_view name) {
  for (int i = 0; i < kEventKinds; ++i)
    if (name == kNames[i]) return static_cast<EventKind>(i);
  return std::nullopt;
}

bool NeedsAcknowledgement(EventKind kind) {
  return kind == EventKind::kLinkLost || kind == EventKind::kFaultRaised ||
         kind == EventKind::kDoorOpened;
}

}  // namespace toran::gateway::journal
