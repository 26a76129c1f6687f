// Home Assistant's discovery: each entity kind's config message compared whole with its
// fixture (the payload fields of the convention, as a dashboard reads them), the topics that
// take a cabinet away, and which of the broker's retained configs are this gateway's.
#include "tools/gateway/mqtt/discovery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace {

using namespace toran::gateway::mqtt;

// A missing file gives an empty string, not an exception; the caller's parse then discards it and
// the ASSERT there stops the test.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TORAN_FIXTURES) + "/" + name + ".json");
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MqttDiscovery, EachEntityKindIsItsFixture) {
  // The space in the gateway's id becomes an underscore in the discovery topics, hence toran_gw_1.
  const Topics topics("toran/north", "gw 1");
  const auto messages = DiscoveryMessages(topics, "gw 1", {7, "Школа № 5"}, "1.4.0");
  const struct {
    // The position in what DiscoveryMessages returns, so a change of its order fails here too.
    std::size_t index;
    const char* topic;
    const char* fixture;
  } rows[] = {
      {0, "homeassistant/select/toran_gw_1/7_mode/config", "select_mode"},
      {2, "homeassistant/switch/toran_gw_1/7_output_2/config", "switch_output_2"},
      {4, "homeassistant/binary_sensor/toran_gw_1/7_fault/config", "binary_sensor_fault"},
      {5, "homeassistant/binary_sensor/toran_gw_1/7_door/config", "binary_sensor_door"},
      {6, "homeassistant/binary_sensor/toran_gw_1/7_link/config", "binary_sensor_link"},
      {7, "homeassistant/sensor/toran_gw_1/7_clock/config", "sensor_clock"},
  };
  ASSERT_EQ(messages.size(), 8u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fixture);
    EXPECT_EQ(messages[row.index].topic, row.topic);
    const auto expected = nlohmann::ordered_json::parse(Fixture(row.fixture), nullptr, false);
    ASSERT_FALSE(expected.is_discarded());
    // ordered_json compares the order of fields as well, so the fixture fixes that too.
    EXPECT_EQ(nlohmann::ordered_json::parse(messages[row.index].payload), expected)
        << messages[row.index].payload;
  }
}

TEST(MqttDiscovery, ACabinetTakenAwayAndTheGatewaysOwnConfigs) {
  const auto removals = DiscoveryRemovals("gw", -3);
  ASSERT_EQ(removals.size(), 8u);
  for (const auto& m : removals) {
    // Publishing an empty retained payload is how MQTT clears a retained message.
    EXPECT_TRUE(m.payload.empty());
    // The number comes back out of the topic with its sign, while the same topic gives another
    // gateway's id nothing, so these configs are not mistaken for its own.
    EXPECT_EQ(DiscoveredNumber("gw", m.topic), -3) << m.topic;
    EXPECT_EQ(DiscoveredNumber("other", m.topic), std::nullopt) << m.topic;
  }
  // A number must stand before the entity's part of the topic: neither x nor nothing at all counts
  // as one.
  EXPECT_EQ(DiscoveredNumber("gw", "homeassistant/switch/toran_gw/x_output_1/config"),
            std::nullopt);
  EXPECT_EQ(DiscoveredNumber("gw", "homeassistant/switch/toran_gw/_output_1/config"),
            std::nullopt);
}

}  // namespace
