/*
 * Builds the retained configs that announce a cabinet to Home Assistant, and the empty ones that
 * take it away. One entity table drives it all: DiscoveryMessages and DiscoveryRemovals write one
 * topic per row, and DiscoveredNumber matches a topic against the rows to get the cabinet's number
 * back. ConfigTopic and DiscoveredNumber must agree on the topic's shape, or the gateway would not
 * recognise its own configs. The functions keep nothing between calls.
 */
#include "tools/gateway/mqtt/discovery.h"

#include <nlohmann/json.hpp>

namespace toran::gateway::mqtt {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kModel = "ТОРАН-1 без счетчика";

struct Entity {
  const char* component;
  const char* object;  // the entity's part of its object id
};
// The object names go into the topics and unique ids, and DiscoveryMessages picks its branch by
// them. After a row is renamed, DiscoveryRemovals no longer reaches the config retained under the
// old name. A new row without a branch of its own would be described as the clock.
constexpr Entity kEntities[] = {
    {"select", "mode"},           {"switch", "output_1"},      {"switch", "output_2"},
    {"switch", "output_3"},       {"binary_sensor", "fault"},  {"binary_sensor", "door"},
    {"binary_sensor", "link"},    {"sensor", "clock"},
};

// Client "gw.1", cabinet 7 and the mode entity give homeassistant/select/toran_gw_1/7_mode/config.
std::string ConfigTopic(std::string_view client_id, const Entity& e, int number) {
  return std::string(kDiscoveryPrefix) + "/" + e.component + "/" + DiscoveryNode(client_id) +
         "/" + std::to_string(number) + "_" + e.object + "/config";
}

}  // namespace

std::string DiscoveryNode(std::string_view client_id) {
  std::string node = "toran_";
  // Works byte by byte: a two-byte UTF-8 letter becomes two underscores.
  for (const char c : client_id) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-';
    node.push_back(plain ? c : '_');
  }
  return node;
}

std::vector<DiscoveryMessage> DiscoveryMessages(const Topics& topics, std::string_view client_id,
                                                const DiscoveredCabinet& cabinet,
                                                std::string_view software_version) {
  const std::string node = DiscoveryNode(client_id);
  // The shared identifier is what groups the entities into one device; with the object name added
  // it is the entity's unique id.
  const std::string id = node + "_" + std::to_string(cabinet.number);
  const Json device = {{"identifiers", Json::array({id})},
                       {"name", cabinet.name},
                       {"model", kModel},
                       {"sw_version", software_version}};
  const Json origin = {{"name", "toran_gateway"}, {"sw_version", software_version}};
  const Json gateway = {{"topic", topics.GatewayStatus()},
                        {"payload_available", "online"},
                        {"payload_not_available", "offline"}};
  const Json cabinet_status = {{"topic", topics.Status(cabinet.number)},
                               {"payload_available", "online"},
                               {"payload_not_available", "offline"}};
  const std::string state = topics.State(cabinet.number), set = topics.Set(cabinet.number);

  std::vector<DiscoveryMessage> out;
  for (const Entity& e : kEntities) {
    const std::string object = e.object;
    // The null holds the name's place at the front, since ordered_json keeps insertion order; each
    // branch below overwrites it.
    Json c = {{"name", nullptr}, {"unique_id", id + "_" + object}};
    // The link entity reports the cabinet's offline status as its own value. Were it tied to that
    // status, it would turn unavailable just when it should show the link as lost.
    if (object == "link") {
      c["availability"] = Json::array({gateway});
    } else {
      c["availability"] = Json::array({gateway, cabinet_status});
      c["availability_mode"] = "all";
    }
    if (object == "mode") {
      c["name"] = "Mode";
      c["state_topic"] = state;
      // A value of 2 picks "dispatcher". A null, which the state carries for a NaN, or a number
      // outside 0 to 3 gives None instead of a wrong option.
      c["value_template"] =
          "{% set m = value_json.parameters.set_mode.value %}"
          "{{ ['autonomous', 'coordinated', 'dispatcher', 'independent'][m | int] "
          "if m is number and 0 <= m <= 3 else None }}";
      c["command_topic"] = set;
      c["command_template"] = "{\"mode\": \"{{ value }}\"}";
      // These words must match the template's list above, and ParseCommand must accept them,
      // because the chosen option is sent as the mode.
      c["options"] = Json::array({"autonomous", "coordinated", "dispatcher", "independent"});
    } else if (object.starts_with("output_")) {
      // Dropping the seven characters of "output_" leaves the digit: "output_2" reads parameter
      // out2 and commands output2.
      const std::string k = object.substr(7);
      c["name"] = "Output " + k;
      c["state_topic"] = state;
      c["value_template"] = "{{ value_json.parameters.out" + k + ".value }}";
      // Matches because the state writes whole numbers as integers, 1 and not 1.0.
      c["state_on"] = "1";
      c["state_off"] = "0";
      c["command_topic"] = set;
      c["payload_on"] = "{\"output" + k + "\": 1}";
      c["payload_off"] = "{\"output" + k + "\": 0}";
    } else if (object == "fault" || object == "door") {
      c["name"] = object == "fault" ? "Fault" : "Door";
      c["device_class"] = object == "fault" ? "problem" : "door";
      c["state_topic"] = state;
      // Reads the parameter's alarm flag, not its value. ON and OFF are Home Assistant's default
      // payloads for a binary sensor, so none are set here.
      c["value_template"] = std::string("{{ 'ON' if value_json.parameters.") +
                            (object == "fault" ? "fault" : "tamper") + ".alarm else 'OFF' }}";
    } else if (object == "link") {
      c["name"] = "Link";
      c["device_class"] = "connectivity";
      c["entity_category"] = "diagnostic";
      c["state_topic"] = topics.Status(cabinet.number);
      c["payload_on"] = "online";
      c["payload_off"] = "offline";
    } else {
      c["name"] = "Clock";
      c["entity_category"] = "diagnostic";
      c["state_topic"] = state;
      c["value_template"] = "{{ value_json.parameters.time.text }}";
    }
    c["device"] = device;
    c["origin"] = origin;
    // With the replace handler, a cabinet name that is not valid UTF-8 gets replacement
    // characters; the default handler would throw.
    out.push_back({ConfigTopic(client_id, e, cabinet.number),
                   c.dump(-1, ' ', false, Json::error_handler_t::replace)});
  }
  return out;
}

// Needs just the number, so it also works once the cabinet has left the site.
std::vector<DiscoveryMessage> DiscoveryRemovals(std::string_view client_id, int number) {
  std::vector<DiscoveryMessage> out;
  for (const Entity& e : kEntities) out.push_back({ConfigTopic(client_id, e, number), ""});
  return out;
}

std::optional<int> DiscoveredNumber(std::string_view client_id, std::string_view topic) {
  for (const Entity& e : kEntities) {
    const std::string head = std::string(kDiscoveryPrefix) + "/" + e.component + "/" +
                             DiscoveryNode(client_id) + "/";
    const std::string tail = std::string("_") + e.object + "/config";
    // The strict size check leaves at least one character for the number, and keeps the
    // subtraction below from wrapping when head and tail would overlap.
    if (!topic.starts_with(head) || !topic.ends_with(tail) || topic.size() <= head.size() + tail.size())
      continue;
    const std::string_view digits = topic.substr(head.size(), topic.size() - head.size() - tail.size());
    // The number as a topic level writes it, as the config's topic was made.
    if (const auto n = PlainNumber(digits)) return n;
  }
  return std::nullopt;
}

}  // namespace toran::gateway::mqtt
