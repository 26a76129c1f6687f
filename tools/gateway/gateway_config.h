#pragma once
// The [gateway] section of a site's configuration: where the Modbus server listens, which
// Modbus unit each object is, who may write and how many clients may stay how long. The site's
// [object] sections are the host simulator's (host/site_config.h); the section sits beside them
// in the same file:
//   [gateway]
//   listen = 127.0.0.1:1502    address and port of the Modbus TCP server (default; 502 is a
//                              privileged port); [::1]:1502 for IPv6
//   unit.7 = 12                object number 7 answers as unit 12 (1 to 247; default: the
//                              object's position in the file, 1 for the first); "none": the
//                              object is polled but no Modbus unit (a site of more than 247)
//   read_only = yes            no client may write (default no)
//   writers = 127.0.0.1 10.0.0.0/24   the client addresses allowed to write (default any)
//   max_clients = 64           clients at once (default 64, up to 4096); one more closes the
//                              client silent the longest, one that never sent a whole request
//                              first
//   max_clients_per_address = 8   clients at once from one address (default 8); one more closes
//                              that address's client silent the longest, as above
//   idle_timeout = 60          seconds without a byte after which a client is closed
//   mqtt... = ...              the MQTT client's settings: handed on, not judged here
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/setting_line.h"
#include "host/site_config.h"
#include "tools/gateway/mqtt/mqtt_settings.h"

namespace toran::gateway {

using host::SettingLine;  // one "key = value" line of the [gateway] section

// One entry of writers: an address, or a network with its prefix length.
struct WriterRange {
  std::string text;  // as written
  bool operator==(const WriterRange&) const = default;
};

struct GatewayConfig {
  std::string listen_host = "127.0.0.1";
  unsigned listen_port = 1502;
  bool read_only = false;
  std::vector<WriterRange> writers;  // empty: every client may write
  int max_clients = 64;
  int max_clients_per_address = 8;
  int idle_seconds = 60;
  std::vector<int> units;            // per object, in configuration order; 0: none
  std::vector<SettingLine> mqtt;     // the mqtt* lines, for the MQTT client's own parser
  std::optional<mqtt::MqttSettings> mqtt_settings;  // as it read them; nothing: no MQTT
  std::vector<SettingLine> given;    // every other line, as written
};

// The file split in two: the [object] sections as the site's parser reads them (the lines of
// [gateway] left blank, so that every line keeps its number) and the [gateway] section's lines.
struct SplitText {
  std::string objects_text;
  std::vector<SettingLine> gateway;
  std::vector<host::ConfigError> errors;  // a section given twice, a line without "="
};
SplitText SplitGatewaySection(std::string_view text, std::string_view file);

struct ParsedGateway {
  GatewayConfig config;
  std::vector<host::ConfigError> errors;
};
// objects: the site's objects as far as they could be read (their numbers name the units).
ParsedGateway ParseGatewaySection(const std::vector<SettingLine>& lines,
                                  const std::vector<host::ObjectConfig>& objects,
                                  std::string_view file);

// Whether a client's address may write under the configuration (read_only aside).
bool MayWrite(const GatewayConfig& config, std::string_view client_address);

// The section with every setting filled in, in its own form, for --check.
std::string GatewayText(const GatewayConfig& config,
                        const std::vector<host::ObjectConfig>& objects);

}  // namespace toran::gateway
