#pragma once
// What a running gateway takes of its [gateway] section when the site file is read again.
// Taken at once: the units (the Modbus unit directory is built again), read_only and writers
// (judged again for the clients connected), max_clients, max_clients_per_address and
// idle_timeout (read at each use). Kept until a restart, each with a log line: listen (the
// Modbus clients would lose their connections), the MQTT settings (a new broker, client id or
// prefix is a new session, and its topics those of another gateway), and the state and
// schedule folders and the journal with its bounds (the schedule desk and the journal hold
// them open).
#include <optional>
#include <string>
#include <vector>

#include "tools/gateway/gateway_config.h"
#include "tools/gateway/mqtt/mqtt_settings.h"

namespace toran::gateway::service {

struct ReloadPlan {
  GatewayConfig gateway;          // the running section with what may change taken from the file
  std::vector<std::string> kept;  // one log line per setting that waits for a restart
};

ReloadPlan PlanReload(const GatewayConfig& running, const std::optional<mqtt::MqttSettings>& running_mqtt,
                      const GatewayConfig& read, const std::optional<mqtt::MqttSettings>& read_mqtt);

}  // namespace toran::gateway::service
