#pragma once
// The events in a cabinet's change: what a dispatcher cares about, from two readings of it.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/gateway/journal/event.h"

namespace toran::gateway::journal {

// What of a cabinet's records the journal follows.
struct CabinetFacts {
  bool online = true;  // as the records have it until the failure limit says otherwise
  bool fault = false;       // its fault code is above 0
  std::string fault_text;   // as the plug-in renders it
  bool door_open = false;   // the tamper alarm, by the cabinet's tamper mode
  std::array<bool, 3> output_differs{};  // an output not as commanded (its alarm)
  std::optional<int> mode;  // the mode reported; nothing before the first reply
  std::string mode_text;
  bool operator==(const CabinetFacts&) const = default;
};

// The events from `before` to `after`, without their time. Without a link only the link is
// told: the records then hold the no-link fault, which is the lost link's own event. Before
// the first reply (no mode yet) nothing is known; at the first reply a standing fault, an
// open door or an output not as commanded is raised, since nobody has seen it yet, and the
// mode is not told as a change.
std::vector<Event> DetectEvents(int cabinet, const CabinetFacts& before, const CabinetFacts& after);

// What to compare the next reading with: `after`, but while the link is lost the cabinet's
// facts from before it, so that a fault standing before and after a lost link is not told
// again.
CabinetFacts Remembered(const CabinetFacts& before, const CabinetFacts& after);

}  // namespace toran::gateway::journal
