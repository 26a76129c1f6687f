#pragma once
// The [gateway] section of a site's configuration: where the Modbus server listens, which
// Modbus unit each object is, who may write and how many clients may stay how long. The site's
// [object] sections are the host's (host/site_config.h); the section sits beside them in the
// same file (host/site_text.h), and the other programs pass over it:
//   [gateway]
//   listen = 127.0.0.1:1502    address and port of the Modbus TCP server (default; 502 is a
//                              privileged port); [::1]:1502 for IPv6
//   unit.7 = 12                object number 7 answers as unit 12 (1 to 247; default: the
//                              object's position in the file, 1 for the first, and no unit
//                              past the 247th); "none": the object is polled but no Modbus unit
//   read_only = yes            no client may write (default no)
//   writers = 127.0.0.1 10.0.0.0/24   the client addresses allowed to write (default any)
//   max_clients = 64           clients at once (default 64, up to 4096); one more closes the
//                              client silent the longest, one that never sent a whole request
//                              first
//   max_clients_per_address = 8   clients at once from one address (default 8); one more closes
//                              that address's client silent the longest, as above
//   idle_timeout = 60          seconds without a byte after which a client is closed
//   mqtt... = ...              the MQTT client's settings (mqtt/mqtt_settings.h): handed on
// The table kGatewayKeys in gateway_config.cpp reads, reports and names them.
#include <string>
#include <string_view>
#include <vector>

#include "host/config_mistakes.h"
#include "host/site_config.h"
#include "host/site_text.h"

namespace toran::gateway {

inline constexpr int kMostUnits = 247;  // Modbus unit ids 1 to 247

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
  std::vector<int> units;                // per object, in configuration order; 0: none
  std::vector<host::SettingLine> mqtt;   // the mqtt* lines, for the MQTT client's own parser
};

// The [gateway] section of the split file (none: every default). objects: the site's objects
// as far as they could be read (their numbers name the units).
GatewayConfig ParseGatewaySection(const host::SiteText& text,
                                  const std::vector<host::ObjectConfig>& objects,
                                  host::ConfigMistakes& mistakes);

// Whether a client's address may write under the configuration (read_only aside).
bool MayWrite(const GatewayConfig& config, std::string_view client_address);

// The section with every setting filled in, in its own form, for --check (the MQTT client's
// lines apart: mqtt/mqtt_settings.h).
std::string GatewayText(const GatewayConfig& config,
                        const std::vector<host::ObjectConfig>& objects);

// The section's keys for the usage text: "listen, unit.NUMBER, ...".
std::string GatewayKeyNames();

}  // namespace toran::gateway
