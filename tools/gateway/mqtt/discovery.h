#pragma once
// Home Assistant's MQTT discovery (mqtt.discovery = homeassistant): each cabinet one device
// with its entities, each announced by a retained config message on
//   <discovery prefix>/<component>/<node id>/<object id>/config
// with the node id "toran_<client id>" (its characters outside [A-Za-z0-9_-] as "_"), so that
// two gateways' cabinets of one number stay apart. The entities read the cabinet's state and
// status topics and command it on its set topic:
//   select        mode      the commanded mode; commands {"mode": "<option>"}
//   switch        output_1..output_3   the reported outputs; commands {"output1": 1} ...
//   binary_sensor fault     the fault alarm (device class problem)
//   binary_sensor door      the tamper alarm (device class door)
//   binary_sensor link      the cabinet's link (device class connectivity, diagnostic)
//   sensor        clock     the cabinet's clock as the plug-in renders it (diagnostic)
// Every entity but the link is available while the gateway and the cabinet are online; the
// link while the gateway is.
#include <string>
#include <string_view>
#include <vector>

#include "tools/gateway/mqtt/topics.h"

namespace toran::gateway::mqtt {

inline constexpr std::string_view kDiscoveryPrefix = "homeassistant";

struct DiscoveryMessage {
  std::string topic;
  std::string payload;  // retained; empty: the entity taken away
};

struct DiscoveredCabinet {
  int number = 0;
  std::string name;  // UTF-8
};

// The node id of a gateway's cabinets.
std::string DiscoveryNode(std::string_view client_id);

// The config messages of one cabinet's entities, in the order of the table above.
std::vector<DiscoveryMessage> DiscoveryMessages(const Topics& topics, std::string_view client_id,
                                                const DiscoveredCabinet& cabinet,
                                                std::string_view software_version);

// The empty retained configs that take a cabinet's entities away (it left the site file).
std::vector<DiscoveryMessage> DiscoveryRemovals(std::string_view client_id, int number);

// The cabinet's number of a config topic of this gateway's node; nothing for another topic.
std::optional<int> DiscoveredNumber(std::string_view client_id, std::string_view topic);

}  // namespace toran::gateway::mqtt
