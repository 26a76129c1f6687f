#pragma once
// The MQTT client's settings: the keys of the configuration's [gateway] section that start
// with "mqtt". Without an "mqtt" key the client is off.
//   mqtt = mqtt://HOST[:PORT]     the broker; mqtts:// for TLS (default ports 1883 and 8883)
//   mqtt.client_id = ID           default toran-<host name>-<site>
//   mqtt.topic_prefix = toran/x   default toran/<site>, <site> the configuration file's name
//                                 without its extension
//   mqtt.qos = 1                  0, 1 or 2: of the state, the results, the last will and the
//                                 command subscription
//   mqtt.keep_alive = 30          seconds, 5 to 3600
//   mqtt.user = NAME
//   mqtt.password = SECRET        or
//   mqtt.password_file = FILE     its first line; refused when its group or others may read it
//   mqtt.ca_file = FILE           mqtts only: the CA that signed the broker's certificate
//                                 (default: the system's CA folder, /etc/ssl/certs)
//   mqtt.cert_file = FILE         mqtts only: the client's certificate and its key, both or
//   mqtt.key_file = FILE          neither; the key refused when others may read it
// Files are relative to the configuration's folder. The password never appears in a message.
// The table kMqttKeys in mqtt_settings.cpp names the keys, for the parsing, the usage text and
// the report.
#include <optional>
#include <string>
#include <vector>

#include "host/config_mistakes.h"
#include "host/site_text.h"

namespace toran::gateway::mqtt {

inline constexpr int kDefaultPort = 1883;
inline constexpr int kDefaultTlsPort = 8883;
inline constexpr const char* kSystemCaFolder = "/etc/ssl/certs";

struct MqttSettings {
  std::string url;  // as written; it holds no secret (a user or password in it is refused)
  std::string host;
  int port = kDefaultPort;
  bool tls = false;
  std::string client_id;
  std::string topic_prefix;
  int qos = 1;
  int keep_alive = 30;   // seconds
  std::string user;      // empty: none
  std::string password;  // a secret: never logged, never printed
  // The files as written (shown by --check) and as opened (relative to the configuration).
  struct File {
    std::string written, path;
    bool operator==(const File&) const = default;
  };
  File password_file, ca_file, cert_file, key_file;  // empty: none
  bool discovery = false;  // mqtt.discovery = homeassistant: Home Assistant's discovery
  bool operator==(const MqttSettings&) const = default;
};

// lines: every line of [gateway] whose key starts with "mqtt", in file order. config_path
// gives the folder of relative files and the site's name. Each mistake goes to mistakes;
// nothing is returned when there is a mistake, or when no line is given (the client is off).
// Reads the password file and checks that the other files can be read. A site name that topics
// and client ids do not take as it is gives names made safe, with a warning.
std::optional<MqttSettings> ParseMqttSettings(const std::vector<host::SettingLine>& lines,
                                              const std::string& config_path,
                                              host::ConfigMistakes& mistakes);

// The settings in the configuration's own "key = value" form, every default filled in, for
// --check: the password is shown as "mqtt.password = (set)".
std::vector<std::string> MqttSettingsReport(const MqttSettings& settings);

// The site's name that the default prefix and client id take: the file name without extension.
std::string SiteName(const std::string& config_path);
// A topic level made of the site's name: blanks, control characters, "/", "+" and "#" become
// "_" (other UTF-8 characters stay: topics are UTF-8).
std::string TopicLevelOf(const std::string& name);
// A client id made of a text: every character but ASCII letters, digits, ".", "-" and "_"
// becomes "_" (brokers are only bound to take those), at most 128 bytes.
std::string ClientIdOf(const std::string& text);

// The keys for the usage text: "mqtt, mqtt.client_id, ...".
std::string MqttKeyNames();

}  // namespace toran::gateway::mqtt
