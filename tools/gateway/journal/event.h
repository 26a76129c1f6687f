#pragma once
// One event of the gateway's journal: what a dispatcher cares about, with its time and its
// cabinet. A lost link, a raised fault and an opened door must be acknowledged: they stay open
// until someone does.
#include <cstdint>
#include <optional>
#include <string>

namespace toran::gateway::journal {

enum class EventKind {
  kLinkLost,
  kLinkBack,
  kFaultRaised,     // detail: the fault's text
  kFaultCleared,
  kDoorOpened,
  kDoorClosed,
  kOutputDiffers,   // detail: the output, 1 to 3; its state differs from the command
  kOutputAgrees,
  kModeChanged,     // detail: the mode reported now
  kCommandTaken,    // who: the client; detail: the command
  kCommandRefused,  // who, detail: the command and why not
  kSchedulePushed,  // who; detail: the digest
  kScheduleRefused,
};
inline constexpr int kEventKinds = 13;

// "link_lost", "link_back", ...: the kind as the journal and the messages name it.
const char* EventName(EventKind kind);
std::optional<EventKind> EventOfName(std::string_view name);
bool NeedsAcknowledgement(EventKind kind);

struct Event {
  std::int64_t id = 0;     // the journal's number of it; 0 until it is kept
  std::int64_t at_ms = 0;  // UTC, milliseconds since 1970
  int cabinet = 0;
  EventKind kind = EventKind::kLinkLost;
  std::string detail;  // UTF-8
  std::string who;     // an MQTT client's id or a Modbus client's address; empty: the gateway
  bool open = false;   // waits for an acknowledgement
  std::optional<std::int64_t> acknowledged_ms;
  std::string acknowledged_by;
  bool operator==(const Event&) const = default;
};

}  // namespace toran::gateway::journal
