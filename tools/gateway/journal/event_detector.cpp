#include "tools/gateway/journal/event_detector.h"

namespace toran::gateway::journal {

CabinetFacts Remembered(const CabinetFacts& before, const CabinetFacts& after) {
  if (after.online) return after;
  CabinetFacts kept = before;
  kept.online = false;
  return kept;
}

std::vector<Event> DetectEvents(int cabinet, const CabinetFacts& before,
                                const CabinetFacts& after) {
  std::vector<Event> out;
  const auto add = [&](EventKind kind, std::string detail = {}) {
    Event e;
    e.cabinet = cabinet;
    e.kind = kind;
    e.detail = std::move(detail);
    e.open = NeedsAcknowledgement(kind);
    out.push_back(std::move(e));
  };
  if (before.online != after.online) add(after.online ? EventKind::kLinkBack : EventKind::kLinkLost);
  // Without a link the records say nothing new of the cabinet (its fault is the no-link
  // fault, the lost link's own event); before the first reply nothing is known.
  if (!after.online || !after.mode) return out;
  // Another fault in place of one is the one cleared and the other raised.
  if (before.fault != after.fault || (after.fault && before.fault_text != after.fault_text)) {
    if (before.fault) add(EventKind::kFaultCleared, before.fault_text);
    if (after.fault) add(EventKind::kFaultRaised, after.fault_text);
  }
  if (before.door_open != after.door_open)
    add(after.door_open ? EventKind::kDoorOpened : EventKind::kDoorClosed);
  for (std::size_t k = 0; k < 3; ++k)
    if (before.output_differs[k] != after.output_differs[k])
      add(after.output_differs[k] ? EventKind::kOutputDiffers : EventKind::kOutputAgrees,
          std::to_string(k + 1));
  if (before.mode && before.mode != after.mode) add(EventKind::kModeChanged, after.mode_text);
  return out;
}

}  // namespace toran::gateway::journal
