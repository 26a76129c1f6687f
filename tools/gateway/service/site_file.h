#pragma once
// A site's configuration file as the gateway reads it: the host's loader (host/site_loader.h:
// the file's checks, its sections, the [object] sections, names, schedule files and saved logs
// with the native paths), then the gateway's own [gateway] section and its MQTT settings. Every
// mistake and warning of the file is in mistakes, in the order of the lines.
#include <optional>
#include <string>
#include <vector>

#include "host/config_mistakes.h"
#include "host/site_loader.h"
#include "tools/gateway/gateway_config.h"
#include "tools/gateway/site.h"
#include "tools/gateway/mqtt/mqtt_settings.h"

namespace toran::gateway::service {

struct SiteFile {
  std::vector<SiteObject> objects;
  GatewayConfig gateway;
  std::optional<mqtt::MqttSettings> mqtt;  // nothing: no MQTT client
  std::vector<host::PassedSection> passed_over;
  host::ConfigMistakes mistakes;
  bool ok() const { return !mistakes.has_errors(); }
};

// path: the configuration file. The objects are only to be run when ok().
SiteFile ReadSiteFile(const std::string& path,
                      const host::SiteFileSystem& files = host::PlatformFiles());

}  // namespace toran::gateway::service
