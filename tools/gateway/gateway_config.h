#pragma once
// The [gateway] section of a site's configuration: where the Modbus server listens, which
// Modbus unit each object is, who may write and how many clients may stay how long. The site's
// [object] sections are the host's (host/site_config.h); the section sits beside them in the
// same file (host/site_text.h), and the other programs pass over it:
//   [gateway]
//   listen = 127.0.0.1:1502    address and port of the Modbus TCP server (default; 502 is a
//                              privileged port); [::1]:1502 for IPv6
//   unit.7 = 12                the object of id 7 (its number unless it has an id) answers as
//                              unit 12 (1 to 247; default: the object's position in the file,
//                              1 for the first, and no unit past the 247th); "none": the
//                              object is polled but no Modbus unit
//   read_only = yes            no client may write (default no)
//   writers = 127.0.0.1 10.0.0.0/24   the client addresses allowed to write (default any)
//   max_clients = 64           clients at once (default 64, up to 4096); one more closes the
//                              client silent the longest, one that never sent a whole request
//                              first
//   max_clients_per_address = 8   clients at once from one address (default 8); one more closes
//                              that address's client silent the longest, as above
//   idle_timeout = 60          seconds without a byte after which a client is closed
//   state_folder = /var/lib/toran   the gateway's own folder (default: the service manager's
//                              $STATE_DIRECTORY, else none); the next two default into it
//   schedule_folder = PATH     where pushed schedules are written (default
//                              STATE_FOLDER/schedules; none: pushes are refused)
//   journal = PATH             the event journal's SQLite file (default
//                              STATE_FOLDER/journal.sqlite; none: in memory only)
//   journal_max_age = 90       days an event is kept (1 to 36500)
//   journal_max_events = 1000000   events kept at most (1000 to 100000000); the open ones,
//                              which wait for an acknowledgement, are always kept
//   mqtt... = ...              the MQTT client's settings (mqtt/mqtt_settings.h): handed on
// The table kGatewayKeys in gateway_config.cpp reads, reports and names them.
#include <cstdint>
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
  // What the centre manages (mqtt/centre.h): where pushed schedules are written, the event
  // journal's file and bounds. A state folder gives both their defaults (ResolveCentrePaths).
  std::string state_folder;     // empty: none
  std::string schedule_folder;  // empty: pushed schedules are refused
  std::string journal;          // the journal's file; empty: kept in memory only
  std::int64_t journal_max_age_days = 90;
  std::int64_t journal_max_events = 1000000;
  bool state_folder_given = false, schedule_folder_given = false, journal_given = false;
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

// The centre's paths made whole: the defaults in the state folder (state_directory, the service
// manager's $STATE_DIRECTORY, when the file names none), relative paths against the site
// file's folder.
void ResolveCentrePaths(GatewayConfig& config, const std::string& folder,
                        const std::string& state_directory);

// The section's keys for the usage text: "listen, unit.NUMBER, ...".
std::string GatewayKeyNames();

}  // namespace toran::gateway
