/*
 * Turns the configuration's MQTT lines into one checked settings value, and prints such a value
 * back as report lines. ParseMqttSettings first indexes the lines by key, then reads the address,
 * since the TLS checks depend on its scheme, then the topic prefix, client id, numbers, login and
 * TLS files. Mistakes go through one Parser, which remembers that an error occurred but lets the
 * reading go on, so that one run can report several. Settings are handed out only when no error
 * was recorded. A single key table decides which keys are accepted, how they are listed in a
 * message and how they are reported.
 */
#include "tools/gateway/mqtt/mqtt_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "host/whole_number.h"
#include "tools/gateway/mqtt/topics.h"

namespace toran::gateway::mqtt {

namespace {

using host::HostText;
using host::SettingLine;

// The keys of the MQTT client, in the report's order, each with its line of the report (the
// password's file and the password share one: only one of them is ever given). The table also
// names the keys for the usage text and for an unknown key's message.
using Report = std::vector<std::string>;
// The show functions are plain pointers, so a lambda in the table can't capture anything: what it
// prints has to come from the settings it is given.
struct MqttKey {
  const char* key;
  void (*show)(const MqttSettings&, Report&);
};

// A TLS file's line: mqtts only.
void TlsFile(const char* key, const MqttSettings::File& f, const MqttSettings& s, Report& r) {
  // Shows the path as it was written, not the resolved one. A file that was not given appears as a
  // commented line, "# mqtt.cert_file =".
  if (s.tls) r.push_back(f.written.empty() ? std::string("# ") + key + " =" : key + (" = " + f.written));
}

// A key missing here is refused as unknown even if the parser below looks it up, so a new setting
// needs its row as well as its reading.
const MqttKey kMqttKeys[] = {
    {"mqtt", [](const MqttSettings& s, Report& r) { r.push_back("mqtt = " + s.url); }},
    {"mqtt.client_id",
     [](const MqttSettings& s, Report& r) { r.push_back("mqtt.client_id = " + s.client_id); }},
    {"mqtt.topic_prefix",
     [](const MqttSettings& s, Report& r) { r.push_back("mqtt.topic_prefix = " + s.topic_prefix); }},
    {"mqtt.qos",
     [](const MqttSettings& s, Report& r) { r.push_back("mqtt.qos = " + std::to_string(s.qos)); }},
    {"mqtt.keep_alive",
     [](const MqttSettings& s, Report& r) {
       r.push_back("mqtt.keep_alive = " + std::to_string(s.keep_alive));
     }},
    {"mqtt.discovery",
     [](const MqttSettings& s, Report& r) {
       r.push_back(std::string("mqtt.discovery = ") + (s.discovery ? "homeassistant" : "none"));
     }},
    {"mqtt.user",
     [](const MqttSettings& s, Report& r) {
       r.push_back(s.user.empty() ? "# mqtt.user =" : "mqtt.user = " + s.user);
     }},
    {"mqtt.password",
     [](const MqttSettings& s, Report& r) {
       // The password itself never enters the report: either the file's written path is shown or
       // the word "(set)".
       if (!s.password_file.written.empty())
         r.push_back("mqtt.password_file = " + s.password_file.written);
       else
         r.push_back(s.password.empty() ? "# mqtt.password =" : "mqtt.password = (set)");
     }},
    {"mqtt.password_file", [](const MqttSettings&, Report&) {}},  // with mqtt.password
    {"mqtt.ca_file",
     [](const MqttSettings& s, Report& r) {
       if (s.tls && s.ca_file.written.empty())
         r.push_back("# mqtt.ca_file =   (" +
                     host::Say(HostText::kReportSystemCaFolder, {kSystemCaFolder}) + ")");
       else
         TlsFile("mqtt.ca_file", s.ca_file, s, r);
     }},
    {"mqtt.cert_file",
     [](const MqttSettings& s, Report& r) { TlsFile("mqtt.cert_file", s.cert_file, s, r); }},
    {"mqtt.key_file",
     [](const MqttSettings& s, Report& r) { TlsFile("mqtt.key_file", s.key_file, s, r); }},
};

bool Known(const std::string& key) {
  for (const MqttKey& k : kMqttKeys)
    if (key == k.key) return true;
  return false;
}

// The buffer starts zeroed and its last byte is withheld from gethostname, because a name cut to
// fit may come back without a terminator. A failure or an empty name gives "host", so a client id
// can still be built.
std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "host";
  return name;
}

// Keeps the nine permission bits and writes them as three octal digits: a regular file's 0100644
// becomes "644".
std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%03o", static_cast<unsigned>(mode & 0777));
  return text;
}

// Carries the state of one parse: where the configuration lies, where mistakes go, and whether any
// was an error. It holds the caller's mistakes by reference, so they must outlive it.
class Parser {
 public:
  Parser(const std::string& config_path, host::ConfigMistakes& mistakes)
      : path_(config_path), mistakes_(mistakes) {}

  void Error(int line, HostText what, std::vector<host::MistakeArg> args = {}) {
    ok_ = false;
    mistakes_.Error(line, what, std::move(args));
  }
  // Leaves ok_ alone: a warning alone does not keep the settings from being returned.
  void Warning(int line, HostText what, std::vector<host::MistakeArg> args) {
    mistakes_.Warning(line, what, std::move(args));
  }
  bool ok() const { return ok_; }

  // A file named by the configuration, relative to its folder.
  std::string Resolve(const std::string& written) const {
    const std::filesystem::path p(written);
    if (p.is_absolute()) return written;
    // The path is tidied as text, without looking at the disk: "../tls/ca.pem" named in
    // conf/site.conf gives "tls/ca.pem". A configuration path without a folder leaves the result
    // relative to the working directory.
    return (std::filesystem::path(path_).parent_path() / p).lexically_normal().string();
  }

  // The file can be opened for reading; a secret's file is refused when its mode lets its
  // group (refuse_group) or others (refuse_others) read it.
  bool Readable(const SettingLine& s, const std::string& path, bool refuse_group,
                bool refuse_others) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      Error(s.line, HostText::kFileUnreadable, {s.key, path, std::strerror(errno)});
      return false;
    }
    // Checked before the file is opened: opening a FIFO for reading would block until a writer
    // came.
    if (!S_ISREG(st.st_mode)) {
      Error(s.line, HostText::kFileNotAFile, {s.key, path});
      return false;
    }
    // Both callers that refuse the group refuse others too, which is why the message can speak of
    // group or others and propose 600. With others alone refused, group reading stays allowed and
    // 640 is proposed.
    if ((refuse_group && (st.st_mode & S_IRGRP)) || (refuse_others && (st.st_mode & S_IROTH))) {
      Error(s.line, HostText::kFileTooOpen,
            {s.key, path, refuse_group ? HostText::kReadersGroupOrOthers : HostText::kReadersOthers,
             ModeText(st.st_mode), refuse_group ? "600" : "640"});
      return false;
    }
    // The mode bits don't tell whether this process may read the file, so it is opened to find
    // out.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      Error(s.line, HostText::kFileUnreadable, {s.key, path, std::strerror(errno)});
      return false;
    }
    return true;
  }

 private:
  std::string path_;
  host::ConfigMistakes& mistakes_;
  bool ok_ = true;
};

// The constructor is implicit so that ParseUrl can return a bare reason in braces, or empty braces
// for success.
struct UrlProblem {
  UrlProblem(HostText w = HostText::kCount, std::string p = {}) : what(w), port(std::move(p)) {}
  HostText what;     // kCount: none
  std::string port;  // kMqttUrlPort's
};

// mqtt://HOST[:PORT] or mqtts://...; HOST may be [IPv6].
UrlProblem ParseUrl(const std::string& url, MqttSettings* out) {
  // The parts below are views into url; host and port are copied into strings before they leave
  // the function.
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
    return {HostText::kMqttUrlScheme};
  }
  if (rest.ends_with('/')) rest.remove_suffix(1);
  // Looked for before the path characters, so that a login containing "/" or "#" is still reported
  // as credentials in the address.
  if (rest.find('@') != std::string_view::npos) return {HostText::kMqttUrlCredentials};
  if (rest.find_first_of("/?#") != std::string_view::npos) return {HostText::kMqttUrlTrailing};
  std::string_view host = rest, port;
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return {HostText::kMqttUrlNoBracket};
    host = rest.substr(1, close - 1);
    std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (!after.starts_with(':')) return {HostText::kMqttUrlAfterBracket};
      port = after.substr(1);
      if (port.empty()) return {HostText::kMqttUrlNoPort};
    }
  } else if (const auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (port.empty()) return {HostText::kMqttUrlNoPort};
    if (host.find(':') != std::string_view::npos) return {HostText::kMqttUrlBrackets};
  }
  if (host.empty()) return {HostText::kMqttUrlNoHost};
  if (!port.empty()) {
    // Port 0 and anything above 65535 are refused. Without a port, the default set with the scheme
    // stands.
    const auto p = host::ParseWhole(port, 1, 65535);
    if (!p) return {HostText::kMqttUrlPort, std::string(port)};
    out->port = static_cast<int>(*p);
  }
  out->host = std::string(host);
  return {};
}

}  // namespace

// Only the last extension is dropped: "conf/home.north.conf" gives "home.north".
std::string SiteName(const std::string& config_path) {
  return std::filesystem::path(config_path).stem().string();
}

// Replaces one byte by one byte, so the length never changes and the result is empty only for an
// empty name. Bytes of UTF-8 letters pass through; the unsigned cast matters here, since as
// negative chars they would compare below 0x20 and be replaced.
std::string TopicLevelOf(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == ' ' || c == '/' || c == '+' || c == '#') c = '_';
  }
  return out;
}

// Each character outside ASCII becomes a single "_", because only its lead byte is replaced and
// its continuation bytes are skipped: "Север 1" gives "______1", five letters and a space. The
// result stops at 128 characters.
std::string ClientIdOf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && out.size() < 128; ++i) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if ((u & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character already replaced
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    out += plain ? c : '_';
  }
  return out;
}

std::string MqttKeyNames() {
  std::string out;
  for (const MqttKey& k : kMqttKeys) out += (out.empty() ? "" : ", ") + std::string(k.key);
  return out;
}

// Nothing is returned both when there are no MQTT lines and when an error was found; only the
// second case leaves something in mistakes. The index below points into lines.
std::optional<MqttSettings> ParseMqttSettings(const std::vector<SettingLine>& lines,
                                              const std::string& config_path,
                                              host::ConfigMistakes& mistakes) {
  if (lines.empty()) return std::nullopt;
  Parser parser(config_path, mistakes);
  std::map<std::string, const SettingLine*> given;
  for (const SettingLine& s : lines) {
    if (!Known(s.key)) {
      parser.Error(s.line, HostText::kMqttUnknownSetting, {s.key, MqttKeyNames()});
      continue;
    }
    // The first line of a repeated key stays in force, and the error on the later one names the
    // first one's line.
    if (const auto [it, fresh] = given.emplace(s.key, &s); !fresh) {
      parser.Error(s.line, HostText::kMqttGivenTwice, {s.key, it->second->line});
      continue;
    }
    if (s.value.empty()) parser.Error(s.line, HostText::kMqttNoValue, {s.key});
  }
  // An empty value counts as not given. The loop above has already reported it, so the checks
  // below don't complain a second time.
  auto find = [&](const char* key) -> const SettingLine* {
    const auto it = given.find(key);
    return it == given.end() || it->second->value.empty() ? nullptr : it->second;
  };

  MqttSettings out;
  const SettingLine* url = find("mqtt");
  if (!url) {
    // An "mqtt" line with an empty value has had its error; this one is for settings that come
    // with no address line at all.
    if (!given.count("mqtt"))
      parser.Error(lines.front().line, HostText::kMqttWithoutAddress, {lines.front().key});
    return std::nullopt;
  }
  out.url = url->value;
  const UrlProblem url_problem = ParseUrl(url->value, &out);
  // The reading goes on after a bad address, so that mistakes in the other settings are reported
  // in the same run.
  if (url_problem.what != HostText::kCount)
    parser.Error(url->line, url_problem.what, {url->value, url_problem.port});

  // The defaults from the file's name, made safe for topics and client ids (said when that
  // changed them: "Север 1.conf" gives toran/Север_1).
  const std::string site = SiteName(config_path);
  const std::string level = TopicLevelOf(site);
  const SettingLine* prefix = find("mqtt.topic_prefix");
  const SettingLine* client_id = find("mqtt.client_id");
  if (prefix) {
    if (const HostText problem = PrefixProblem(prefix->value); problem != HostText::kCount)
      parser.Error(prefix->line, HostText::kMqttPrefixProblem, {prefix->value, problem});
    out.topic_prefix = prefix->value;
  } else if (level.empty()) {
    parser.Error(url->line, HostText::kMqttSiteNameProblem, {site, HostText::kTopicEmpty});
  } else {
    out.topic_prefix = "toran/" + level;
  }

  if (client_id) {
    if (const HostText problem = LevelProblem(client_id->value); problem != HostText::kCount)
      parser.Error(client_id->line, HostText::kMqttClientIdProblem, {client_id->value, problem});
    else if (client_id->value.size() > 128)
      parser.Error(client_id->line, HostText::kMqttClientIdLong);
    out.client_id = client_id->value;
  } else {
    out.client_id = ClientIdOf("toran-" + HostName() + "-" + site);
  }
  // Warns only about a default that was used and altered. An empty level has already been reported
  // as an error.
  if (!prefix && !level.empty() && level != site)
    parser.Warning(url->line, HostText::kMqttPrefixMadeSafe, {site, out.topic_prefix});
  if (!client_id && ClientIdOf(site) != site)
    parser.Warning(url->line, HostText::kMqttClientIdMadeSafe, {site, out.client_id});

  if (const SettingLine* s = find("mqtt.qos")) {
    const auto qos = host::ParseWhole(s->value, 0, 2);
    if (!qos) parser.Error(s->line, HostText::kMqttQos, {s->value});
    // The fallback only lets the reading continue after a bad value: the error is recorded, so
    // these settings are not returned. The same holds for the keep-alive below.
    out.qos = static_cast<int>(qos.value_or(1));
  }
  if (const SettingLine* s = find("mqtt.keep_alive")) {
    const auto seconds = host::ParseWhole(s->value, 5, 3600);
    if (!seconds) parser.Error(s->line, HostText::kMqttKeepAlive, {s->value});
    out.keep_alive = static_cast<int>(seconds.value_or(30));
  }
  if (const SettingLine* s = find("mqtt.discovery")) {
    if (s->value != "homeassistant" && s->value != "none")
      parser.Error(s->line, HostText::kMqttDiscovery, {s->value});
    out.discovery = s->value == "homeassistant";
  }

  const SettingLine* user = find("mqtt.user");
  const SettingLine* password = find("mqtt.password");
  const SettingLine* password_file = find("mqtt.password_file");
  if (user) out.user = user->value;
  // With both given neither is taken, and the error on the file's line points to the password's
  // line.
  if (password && password_file) {
    parser.Error(password_file->line, HostText::kMqttPasswordBoth, {password->line});
  } else if (password) {
    out.password = password->value;
  } else if (password_file) {
    out.password_file = {password_file->value, parser.Resolve(password_file->value)};
    const std::string& path = out.password_file.path;
    // A password file must be closed to group and others alike, stricter than the key file below.
    if (parser.Readable(*password_file, path, true, true)) {
      std::ifstream in(path, std::ios::binary);
      std::string first;
      std::getline(in, first);
      // Only the first line counts. getline removes the newline but leaves the carriage return of
      // a file with CRLF endings, which would otherwise become part of the password.
      if (!first.empty() && first.back() == '\r') first.pop_back();
      if (first.empty())
        parser.Error(password_file->line, HostText::kMqttPasswordFileEmpty, {path});
      out.password = first;
    }
  }
  // A user without a password is accepted; a password without a user is not.
  if ((password || password_file) && !user) {
    const SettingLine* s = password ? password : password_file;
    parser.Error(s->line, HostText::kMqttWithoutUser, {s->key});
  }

  const SettingLine* ca = find("mqtt.ca_file");
  const SettingLine* cert = find("mqtt.cert_file");
  const SettingLine* key = find("mqtt.key_file");
  for (const SettingLine* s : {ca, cert, key}) {
    // Held back when the address itself is wrong, since its scheme may not have been recognised
    // and tls would then say nothing about what was meant.
    if (s && !out.tls && url_problem.what == HostText::kCount)
      parser.Error(s->line, HostText::kMqttTlsOnly, {s->key});
  }
  if (cert && !key) parser.Error(cert->line, HostText::kMqttCertWithoutKey);
  if (key && !cert) parser.Error(key->line, HostText::kMqttKeyWithoutCert);
  // Stores both the written path, for the report, and the resolved one, then checks that the file
  // can be read. Being open to the group is accepted for all three files; being open to others is
  // refused for the private key only.
  auto file = [&](const SettingLine* s, MqttSettings::File* f, bool refuse_others) {
    if (!s) return;
    *f = {s->value, parser.Resolve(s->value)};
    parser.Readable(*s, f->path, false, refuse_others);
  };
  file(ca, &out.ca_file, false);
  file(cert, &out.cert_file, false);
  file(key, &out.key_file, true);

  // The one place where errors decide the outcome, after the checks above have had their say.
  if (!parser.ok()) return std::nullopt;
  return out;
}

std::vector<std::string> MqttSettingsReport(const MqttSettings& s) {
  Report lines;
  for (const MqttKey& k : kMqttKeys) k.show(s, lines);
  return lines;
}

}  // namespace toran::gateway::mqtt
