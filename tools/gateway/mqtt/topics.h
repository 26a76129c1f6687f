#pragma once
// The gateway's topics under its prefix, and which of them carry commands.
//   <prefix>/<number>/state              retained: the cabinet's state (JSON)
//   <prefix>/<number>/status             retained: "online" or "offline", the cabinet's link
//   <prefix>/<number>/set                a command (JSON), QoS 1
//   <prefix>/<number>/set/result         the answer to each command taken from .../set
//   <prefix>/gateway/<client id>/status  retained: "online", or "offline" (also the last will)
#include <optional>
#include <string>
#include <string_view>

#include "host/host_texts.h"

namespace toran::gateway::mqtt {

class Topics {
 public:
  Topics(std::string prefix, std::string client_id)
      : prefix_(std::move(prefix)), client_id_(std::move(client_id)) {}
  const std::string& prefix() const { return prefix_; }
  std::string State(int number) const;
  std::string Status(int number) const;
  std::string Set(int number) const;
  // The answer's topic for a command that came on <prefix>/<level>/set.
  std::string Result(std::string_view level) const;
  std::string GatewayStatus() const;
  std::string CommandFilter() const;  // <prefix>/+/set

 private:
  std::string prefix_, client_id_;
};

// A topic of the subscription: its level between the prefix and "/set", and the cabinet's
// id when that level is one written plainly (-2147483648 to 2147483647, no sign but a minus, no
// leading zero).
struct SetTopic {
  std::string level;
  std::optional<int> number;
};

// A cabinet's id as a topic level writes it: -2147483648 to 2147483647, no sign but a minus, no
// leading zero; nothing for any other level.
std::optional<int> PlainNumber(std::string_view level);

// Nothing for a topic that is not <prefix>/<one level>/set exactly: a command on any other
// topic (an older prefix's subscription kept in the broker's session, say) is not the gateway's.
std::optional<SetTopic> ParseSetTopic(std::string_view prefix, std::string_view topic);

// A topic of the centre's: <prefix>/<number>/<leaf> for one cabinet, or
// <prefix>/group/<name>/<leaf> for a group (leaf: "schedule/set", "event/ack", "set").
struct CentreTopic {
  bool group = false;
  std::string level;          // the cabinet's level or the group's name
  std::optional<int> number;  // a cabinet's, when its level is a number written plainly
};
std::optional<CentreTopic> ParseCentreTopic(std::string_view prefix, std::string_view topic,
                                            std::string_view leaf);

// Why text cannot be a topic prefix (wildcards, an empty level, a leading "$" or "/" ...), as a
// text of the host's catalogue; kCount when it can.
host::HostText PrefixProblem(std::string_view prefix);
// Why text cannot be one topic level (the client id, a site's name); kCount when it can.
host::HostText LevelProblem(std::string_view level);

}  // namespace toran::gateway::mqtt
