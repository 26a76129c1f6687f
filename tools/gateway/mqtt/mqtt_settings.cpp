/*
 * Turns the configuration's MQTT lines into one settings object, or into reported mistakes. The
 * lines are gathered by key first; the address comes next, because the TLS checks depend on it,
 * and then the names, numbers, credentials and files. Mistakes go through one Parser, which hands
 * each to the caller's callback and remembers that there was one, so a single run can report
 * several before it returns nothing. Parsing touches the disk: the password file is read, and the
 * CA, certificate and key files are opened as a test. A separate report writes accepted settings
 * back as text without the password.
 */
#include "tools/gateway/mqtt/mqtt_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "tools/gateway/gateway_config.h"
#include "tools/gateway/mqtt/topics.h"

namespace toran::gateway::mqtt {

namespace {

// Used only in the message for an unknown key. Known keeps its own list, so a new setting has to
// be added to both.
constexpr const char* kKnownKeys =
    "mqtt, mqtt.client_id, mqtt.topic_prefix, mqtt.qos, mqtt.keep_alive, mqtt.user, "
    "mqtt.password, mqtt.password_file, mqtt.ca_file, mqtt.cert_file, mqtt.key_file";

bool Known(const std::string& key) {
  static const char* const keys[] = {"mqtt",           "mqtt.client_id",     "mqtt.topic_prefix",
                                     "mqtt.qos",       "mqtt.keep_alive",    "mqtt.user",
                                     "mqtt.password",  "mqtt.password_file", "mqtt.ca_file",
                                     "mqtt.cert_file", "mqtt.key_file"};
  for (const char* k : keys)
    if (key == k) return true;
  return false;
}

// Takes the whole text or nothing: from_chars skips no spaces and accepts no plus sign, and the
// end check refuses a tail, so "30s" stops at "s" and gives nothing. A number too large for int
// fails through error; both bounds are inclusive.
std::optional<int> Integer(const std::string& text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  if (value < low || value > high) return {};
  return value;
}

std::string HostName() {
  char name[256] = {};
  // The size passed leaves out the last byte of the zeroed buffer, so a name cut to fit still ends
  // in a zero.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "host";
  return name;
}

class Parser {
 public:
  Parser(const std::string& config_path, const SettingError& error)
      : path_(config_path), error_(error) {}

  void Error(int line, const std::string& reason) {
    // Set before the callback is looked at, so an empty callback still makes the parse fail.
    ok_ = false;
    if (error_) error_(line, reason);
  }
  bool ok() const { return ok_; }

  // A file named by the configuration, relative to its folder.
  std::string Resolve(const std::string& written) const {
    // Works on the text alone: for a configuration at /etc/toran/a.conf, "../ca.pem" becomes
    // /etc/ca.pem. A configuration path without a folder leaves the result relative to the working
    // directory.
    const std::filesystem::path p(written);
    if (p.is_absolute()) return written;
    return (std::filesystem::path(path_).parent_path() / p).lexically_normal().string();
  }

  // The file can be opened for reading; a secret's file is refused when its mode lets its
  // group (refuse_group) or others (refuse_others) read it.
  bool Readable(const SettingLine& s, const std::string& path, bool refuse_group,
                bool refuse_others) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      Error(s.line, s.key + ": " + path + ": " + std::strerror(errno));
      return false;
    }
    // Comes before the open, since opening a named pipe for reading would wait for a writer.
    // Directories are refused here too.
    if (!S_ISREG(st.st_mode)) {
      Error(s.line, s.key + ": " + path + " is not a file");
      return false;
    }
    // Mode 640 fails for the password file, which refuses both, and passes for the key file, which
    // refuses others only. The chmod advice follows the same split.
    if ((refuse_group && (st.st_mode & S_IRGRP)) || (refuse_others && (st.st_mode & S_IROTH))) {
      Error(s.line, s.key + ": " + path + " may be read by " +
                        (refuse_group ? "its group or others" : "others") + " (mode " +
                        ModeText(st.st_mode) + "); allow its owner only: chmod " +
                        (refuse_group ? "600 " : "640 ") + path);
      return false;
    }
    // Only the open shows whether this process may read the file; the mode bits above do not say
    // which user it runs as.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      Error(s.line, s.key + ": " + path + ": " + std::strerror(errno));
      return false;
    }
    return true;
  }

  static std::string ModeText(mode_t mode) {
    // The mask drops the file type bits, so at most three octal digits are written and the buffer
    // suffices: 0100640 gives "640".
    char text[8];
    std::snprintf(text, sizeof text, "%03o", static_cast<unsigned>(mode & 0777));
    return text;
  }

 private:
  std::string path_;
  // Held by reference, so the callback must outlive the parser. The overload that collects strings
  // passes a temporary, which lives until its call returns.
  const SettingError& error_;
  bool ok_ = true;
};

// mqtt://HOST[:PORT] or mqtts://...; HOST may be [IPv6]. Empty when it is one, or the reason.
std::string ParseUrl(const std::string& url, MqttSettings* out) {
  // Fills out on the way: after a returned reason, tls and port may already be changed while host
  // is not, so the caller must look at the reason first.
  std::string_view rest = url;
  if (rest.starts_with("mqtts://")) {
    out->tls = true;
    out->port = kDefaultTlsPort;
    rest.remove_prefix(8);
  } else if (rest.starts_with("mqtt://")) {
    out->tls = false;
    out->port = kDefaultPort;
    rest.remove_prefix(7);
  } else {
    return "\"" + url + "\": expected mqtt://HOST:PORT or mqtts://HOST:PORT";
  }
  // One closing slash is forgiven; a second one stays and is refused below as text after the port.
  if (rest.ends_with('/')) rest.remove_suffix(1);
  // Has to stay ahead of the checks that follow, because their messages quote the whole address
  // and this one does not.
  if (rest.find('@') != std::string_view::npos)
    return "a user or password in the address is not taken (it would show in logs): give "
           "mqtt.user and mqtt.password or mqtt.password_file";
  if (rest.find_first_of("/?#") != std::string_view::npos)
    return "\"" + url + "\": nothing may follow HOST:PORT";
  std::string_view host = rest, port;
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return "\"" + url + "\": no \"]\" after the IPv6 address";
    // The brackets are dropped: "[::1]:1884" gives host "::1" and port "1884", while "[::1]" keeps
    // the scheme's default port.
    host = rest.substr(1, close - 1);
    std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (!after.starts_with(':')) return "\"" + url + "\": expected \":PORT\" after \"]\"";
      port = after.substr(1);
      if (port.empty()) return "\"" + url + "\": no port after \":\"";
    }
  } else if (const auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (port.empty()) return "\"" + url + "\": no port after \":\"";
    // Splitting at the last colon turns a bare "::1" into host ":" and port "1"; the colon left in
    // the host reveals the missing brackets.
    if (host.find(':') != std::string_view::npos)
      return "\"" + url + "\": an IPv6 address goes in brackets, [::1]:1883";
  }
  if (host.empty()) return "\"" + url + "\": no host";
  if (!port.empty()) {
    const auto p = Integer(std::string(port), 1, 65535);
    if (!p) return "\"" + url + "\": port \"" + std::string(port) + "\" is not 1 to 65535";
    out->port = *p;
  }
  out->host = std::string(host);
  return "";
}

}  // namespace

// Only the last extension goes: "/etc/toran/plant.v2.conf" gives "plant.v2".
std::string SiteName(const std::string& config_path) {
  return std::filesystem::path(config_path).stem().string();
}

std::optional<MqttSettings> ParseMqttSettings(const std::vector<SettingLine>& lines,
                                              const std::string& config_path,
                                              std::vector<std::string>* errors) {
  // With a null errors the texts are dropped, but a mistake still makes the result empty.
  return ParseMqttSettings(lines, config_path, [&](int line, const std::string& reason) {
    if (errors) errors->push_back(config_path + ":" + std::to_string(line) + ": " + reason);
  });
}

std::optional<MqttSettings> ParseMqttSettings(const std::vector<SettingLine>& lines,
                                              const std::string& config_path,
                                              const SettingError& error) {
  // No lines is not a mistake: the callback stays silent, which lets a caller tell a client that
  // is off from a refused configuration.
  if (lines.empty()) return std::nullopt;
  Parser parser(config_path, error);
  // Points into lines, which must not change while this runs.
  std::map<std::string, const SettingLine*> given;
  for (const SettingLine& s : lines) {
    if (!Known(s.key)) {
      parser.Error(s.line, "unknown setting " + s.key + "; the MQTT settings are " + kKnownKeys);
      continue;
    }
    // emplace leaves an existing entry alone, so the first line wins and the message can name it.
    if (const auto [it, fresh] = given.emplace(s.key, &s); !fresh) {
      parser.Error(s.line, s.key + " is given twice (first on line " +
                               std::to_string(it->second->line) + ")");
      continue;
    }
    if (s.value.empty()) parser.Error(s.line, s.key + " has no value");
  }
  auto find = [&](const char* key) -> const SettingLine* {
    const auto it = given.find(key);
    // An empty value counts as not given. The loop above has already reported it, so later steps
    // need no test of their own.
    return it == given.end() || it->second->value.empty() ? nullptr : it->second;
  };

  MqttSettings out;
  const SettingLine* url = find("mqtt");
  if (!url) {
    // An "mqtt" key that is present but empty was reported in the loop; this message is for the
    // key missing altogether.
    if (!given.count("mqtt"))
      parser.Error(lines.front().line, lines.front().key +
                                           " without \"mqtt = mqtt://HOST:PORT\": the MQTT client "
                                           "is off");
    return std::nullopt;
  }
  out.url = url->value;
  const std::string url_problem = ParseUrl(url->value, &out);
  // A bad address does not end the parse, so mistakes in the other settings are still found in the
  // same run.
  if (!url_problem.empty()) parser.Error(url->line, "mqtt: " + url_problem);

  const std::string site = SiteName(config_path);
  if (const SettingLine* s = find("mqtt.topic_prefix")) {
    if (const std::string problem = PrefixProblem(s->value); !problem.empty())
      parser.Error(s->line, "mqtt.topic_prefix \"" + s->value + "\" " + problem);
    out.topic_prefix = s->value;
  } else if (const std::string problem = LevelProblem(site); !problem.empty()) {
    // The default prefix has no line of its own, so the mistake is placed at the address.
    parser.Error(url->line,
                 "the default topic prefix toran/<site> needs a site name, and the "
                 "file's name \"" +
                     site + "\" " + problem + ": give mqtt.topic_prefix");
  } else {
    out.topic_prefix = "toran/" + site;
  }

  if (const SettingLine* s = find("mqtt.client_id")) {
    if (const std::string problem = LevelProblem(s->value); !problem.empty())
      parser.Error(s->line, "mqtt.client_id \"" + s->value + "\" " + problem +
                                " (it is a level of the gateway's status topic)");
    else if (s->value.size() > 128)
      parser.Error(s->line, "mqtt.client_id is longer than 128 bytes");
    out.client_id = s->value;
  } else {
    std::string id = "toran-" + HostName() + "-" + site;
    // These are the characters LevelProblem refuses. A written id that holds one is an error, but
    // a derived id is repaired, since it too becomes a topic level.
    for (char& c : id)
      if (c == '/' || c == '+' || c == '#' || c == '\0') c = '_';
    // Keeps the derived id within the limit that a written one is held to.
    out.client_id = id.substr(0, 128);
  }

  if (const SettingLine* s = find("mqtt.qos")) {
    const auto qos = Integer(s->value, 0, 2);
    if (!qos) parser.Error(s->line, "mqtt.qos \"" + s->value + "\" is not 0, 1 or 2");
    // The fallback never reaches the caller, as the error just reported makes the parse return
    // nothing.
    out.qos = qos.value_or(1);
  }
  if (const SettingLine* s = find("mqtt.keep_alive")) {
    const auto seconds = Integer(s->value, 5, 3600);
    if (!seconds)
      parser.Error(s->line, "mqtt.keep_alive \"" + s->value + "\" is not 5 to 3600 seconds");
    out.keep_alive = seconds.value_or(30);
  }

  const SettingLine* user = find("mqtt.user");
  const SettingLine* password = find("mqtt.password");
  const SettingLine* password_file = find("mqtt.password_file");
  if (user) out.user = user->value;
  if (password && password_file) {
    parser.Error(password_file->line, "mqtt.password_file and mqtt.password (line " +
                                          std::to_string(password->line) +
                                          ") are both given: keep one");
  } else if (password) {
    out.password = password->value;
  } else if (password_file) {
    out.password_file = {password_file->value, parser.Resolve(password_file->value)};
    const std::string& path = out.password_file.path;
    // Readable has reported its own reason when it fails, so the password is just left empty here.
    if (parser.Readable(*password_file, path, true, true)) {
      std::ifstream in(path, std::ios::binary);
      std::string first;
      std::getline(in, first);
      // getline removes only the newline; this lets a file with CRLF line ends work. Spaces are
      // kept as part of the password.
      if (!first.empty() && first.back() == '\r') first.pop_back();
      if (first.empty())
        parser.Error(password_file->line,
                     "mqtt.password_file: " + path + " holds no password on its first line");
      out.password = first;
    }
  }
  if ((password || password_file) && !user) {
    const SettingLine* s = password ? password : password_file;
    parser.Error(s->line, s->key + " without mqtt.user");
  }

  const SettingLine* ca = find("mqtt.ca_file");
  const SettingLine* cert = find("mqtt.cert_file");
  const SettingLine* key = find("mqtt.key_file");
  for (const SettingLine* s : {ca, cert, key}) {
    // Skipped when the address was refused, because tls may then not reflect what was meant and
    // the message would mislead.
    if (s && !out.tls && url_problem.empty())
      parser.Error(s->line, s->key +
                                " is a TLS setting, and the broker's address is mqtt://: "
                                "write mqtts://");
  }
  if (cert && !key) parser.Error(cert->line, "mqtt.cert_file without mqtt.key_file");
  if (key && !cert) parser.Error(key->line, "mqtt.key_file without mqtt.cert_file");
  // Stores both forms of the name, then tests the file. A setting that is not given leaves its
  // File empty.
  auto file = [&](const SettingLine* s, MqttSettings::File* f, bool refuse_others) {
    if (!s) return;
    *f = {s->value, parser.Resolve(s->value)};
    parser.Readable(*s, f->path, false, refuse_others);
  };
  file(ca, &out.ca_file, false);
  file(cert, &out.cert_file, false);
  file(key, &out.key_file, true);

  // The one place where the collected mistakes take effect; new checks belong above it.
  if (!parser.ok()) return std::nullopt;
  return out;
}

std::vector<std::string> MqttSettingsReport(const MqttSettings& s) {
  std::vector<std::string> lines;
  lines.push_back("mqtt = " + s.url);
  lines.push_back("mqtt.client_id = " + s.client_id);
  lines.push_back("mqtt.topic_prefix = " + s.topic_prefix);
  lines.push_back("mqtt.qos = " + std::to_string(s.qos));
  lines.push_back("mqtt.keep_alive = " + std::to_string(s.keep_alive));
  lines.push_back(s.user.empty() ? "# mqtt.user =" : "mqtt.user = " + s.user);
  // Tested first because a password read from a file also fills password, and would otherwise be
  // shown as "(set)" instead of by its file.
  if (!s.password_file.written.empty())
    lines.push_back("mqtt.password_file = " + s.password_file.written);
  else
    lines.push_back(s.password.empty() ? "# mqtt.password =" : "mqtt.password = (set)");
  if (s.tls) {
    lines.push_back(s.ca_file.written.empty()
                        ? std::string("# mqtt.ca_file =   (the system's CA folder, ") +
                              kSystemCaFolder + ")"
                        : "mqtt.ca_file = " + s.ca_file.written);
    lines.push_back(s.cert_file.written.empty() ? "# mqtt.cert_file ="
                                                : "mqtt.cert_file = " + s.cert_file.written);
    lines.push_back(s.key_file.written.empty() ? "# mqtt.key_file ="
                                               : "mqtt.key_file = " + s.key_file.written);
  }
  return lines;
}

}  // namespace toran::gateway::mqtt
