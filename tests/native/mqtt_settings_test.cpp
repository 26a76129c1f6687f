// The MQTT settings of [gateway]: every mistake named with its line, the defaults from the
// file's name, the secret files' modes, and no password in a message or in --check's report.
#include "tools/gateway/mqtt/mqtt_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/site_text.h"
#include "tools/gateway/mqtt/topics.h"

namespace {

using toran::host::SettingLine;
using namespace toran::gateway::mqtt;
namespace fs = std::filesystem;

// A string that turns up nowhere else, so finding it in an error or a report means that the
// password got out.
constexpr const char* kSecret = "s3cr3t-Pa55";

// Works on real files, because the modes and the kinds of file are part of what is checked. The
// process id in the folder's name keeps test processes running at the same time out of each
// other's files.
class MqttSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("mqtt_settings_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    Write("pw_owner", std::string(kSecret) + "\n", 0600);
    Write("pw_group", std::string(kSecret) + "\n", 0640);
    // Readable by others but not by the group, so that the check for others is tried without the
    // one for the group.
    Write("pw_others", std::string(kSecret) + "\n", 0604);
    Write("pw_empty", "\n", 0600);
    // Mode 0400 is stricter than 0600 and must be taken as well. Only the first line counts,
    // without its CR.
    Write("pw_crlf", std::string(kSecret) + "\r\nsecond line\n", 0400);
    Write("ca.pem", "CA\n", 0644);
    Write("client.pem", "CERT\n", 0644);
    // The group may read a key file, though a password file with the same mode is refused. Only
    // open.key, which others may read, is a mistake.
    Write("client.key", "KEY\n", 0640);
    Write("open.key", "KEY\n", 0644);
    fs::create_directories(dir_ / "folder");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text, mode_t mode) {
    // Binary mode keeps CR LF as given. The stream is a temporary that closes at the end of this
    // statement, so the text is written before the mode is set. The mode is set by chmod since a
    // new file's mode would depend on the umask.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    ::chmod((dir_ / name).c_str(), mode);
  }
  // This file is never created: the parser gets its lines from the test and needs the path only
  // for the default names, for finding files given by relative names, and for the head of each
  // error.
  std::string Config() const { return (dir_ / "north.conf").string(); }

  // Lines given as "key = value" texts, numbered from 10.
  std::optional<MqttSettings> Parse(std::vector<std::pair<std::string, std::string>> keys,
                                    std::vector<std::string>* errors) {
    std::vector<SettingLine> lines;
    int n = 10;
    for (auto& [k, v] : keys) lines.push_back(SettingLine{n++, k, v});
    toran::host::ConfigMistakes mistakes(Config());
    auto settings = ParseMqttSettings(lines, Config(), mistakes);
    *errors = toran::host::ErrorLines(mistakes.errors());
    return settings;
  }

  fs::path dir_;
};

// No settings and no errors together mean that MQTT is not wanted. A mistake also gives no
// settings, but with an error to tell the two apart.
TEST_F(MqttSettingsTest, NoKeyLeavesTheClientOff) {
  std::vector<std::string> errors;
  EXPECT_FALSE(Parse({}, &errors).has_value());
  EXPECT_TRUE(errors.empty());
}

TEST_F(MqttSettingsTest, DefaultsComeFromTheFileName) {
  std::vector<std::string> errors;
  const auto s = Parse({{"mqtt", "mqtt://127.0.0.1"}}, &errors);
  ASSERT_TRUE(s) << errors[0];
  EXPECT_EQ(s->host, "127.0.0.1");
  EXPECT_EQ(s->port, 1883);
  EXPECT_FALSE(s->tls);
  // The prefix's last level is the configuration's file name, north.conf, without its extension.
  EXPECT_EQ(s->topic_prefix, "toran/north");
  // Only the two ends of the client id are fixed here; what stands between them is left open. It
  // may hold no "/", since an id has to fit in one topic level.
  EXPECT_TRUE(s->client_id.starts_with("toran-")) << s->client_id;
  EXPECT_TRUE(s->client_id.ends_with("-north")) << s->client_id;
  EXPECT_EQ(s->client_id.find('/'), std::string::npos);
  EXPECT_EQ(s->qos, 1);
  EXPECT_EQ(s->keep_alive, 30);
  // Only the last extension is dropped, so a dot inside the name stays.
  EXPECT_EQ(SiteName("/etc/toran/south.district.conf"), "south.district");
}

// Each row a set of lines and what comes of them: the settings read, or the one error (its
// line and a part of its text). Guards against mistakes passed over or named at the wrong line.
TEST_F(MqttSettingsTest, EachSettingIsReadOrItsMistakeNamed) {
  // A row is one of two kinds. With no error, check is called on the settings and line is not
  // used; with an error, check is null and line says where the mistake must be reported.
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> keys;
    const char* error;  // nullptr: taken
    int line;           // of the error
    std::function<void(const MqttSettings&)> check;
  };
  // An absolute path, where other rows give the bare name: both ways of naming a file have to
  // work.
  const std::string pw_owner = (dir_ / "pw_owner").string();
  // The rows with limits sit right at their edges: ports 0 and 65536 are refused and port 1 is
  // taken, a keep-alive of 4 is refused and 5 is taken, and a QoS of 3 is refused where 2 is
  // taken. "30s" is refused too, so a number with text after it is not read as 30.
  const std::vector<Row> rows = {
      {"port given",
       {{"mqtt", "mqtt://broker.local:11883"}},
       nullptr,
       0,
       [](const MqttSettings& s) {
         EXPECT_EQ(s.port, 11883);
         EXPECT_EQ(s.host, "broker.local");
       }},
      {"TLS default port",
       {{"mqtt", "mqtts://broker.local"}},
       nullptr,
       0,
       [](const MqttSettings& s) {
         EXPECT_EQ(s.port, 8883);
         EXPECT_TRUE(s.tls);
       }},
      {"IPv6",
       {{"mqtt", "mqtt://[::1]:1884"}},
       nullptr,
       0,
       [](const MqttSettings& s) {
         EXPECT_EQ(s.host, "::1");
         EXPECT_EQ(s.port, 1884);
       }},
      {"trailing slash",
       {{"mqtt", "mqtt://h:1/"}},
       nullptr,
       0,
       [](const MqttSettings& s) { EXPECT_EQ(s.port, 1); }},
      {"every key",
       {{"mqtt", "mqtts://h"},
        {"mqtt.client_id", "gw-7"},
        {"mqtt.topic_prefix", "city/north"},
        {"mqtt.qos", "2"},
        {"mqtt.keep_alive", "5"},
        {"mqtt.user", "gateway"},
        {"mqtt.password_file", "pw_owner"},
        {"mqtt.ca_file", "ca.pem"},
        {"mqtt.cert_file", "client.pem"},
        {"mqtt.key_file", "client.key"}},
       nullptr,
       0,
       [this](const MqttSettings& s) {
         EXPECT_EQ(s.client_id, "gw-7");
         EXPECT_EQ(s.topic_prefix, "city/north");
         EXPECT_EQ(s.qos, 2);
         EXPECT_EQ(s.keep_alive, 5);
         // The file holds the password and a line end; the line end must not become part of the
         // password.
         EXPECT_EQ(s.password, kSecret);
         // A relative name is looked up in the folder of the configuration file, not in the
         // working directory. The path is the resolved one, while written keeps the name as the
         // file gave it, for the report.
         EXPECT_EQ(s.ca_file.path, (dir_ / "ca.pem").string());
         EXPECT_EQ(s.key_file.written, "client.key");
       }},
      {"password file's first line, CR LF",
       {{"mqtt", "mqtt://h"},
        {"mqtt.user", "u"},
        {"mqtt.password_file", (dir_ / "pw_crlf").string()}},
       nullptr,
       0,
       [](const MqttSettings& s) { EXPECT_EQ(s.password, kSecret); }},
      {"password inline",
       {{"mqtt", "mqtt://h"}, {"mqtt.user", "u"}, {"mqtt.password", kSecret}},
       nullptr,
       0,
       [](const MqttSettings& s) { EXPECT_EQ(s.password, kSecret); }},

      {"no scheme", {{"mqtt", "127.0.0.1:1883"}}, "expected mqtt://HOST:PORT", 10, nullptr},
      {"http", {{"mqtt", "http://h"}}, "expected mqtt://HOST:PORT", 10, nullptr},
      {"no host", {{"mqtt", "mqtt://:1883"}}, "no host", 10, nullptr},
      {"port 0", {{"mqtt", "mqtt://h:0"}}, "port \"0\" is not 1 to 65535", 10, nullptr},
      {"port too high", {{"mqtt", "mqtt://h:65536"}}, "is not 1 to 65535", 10, nullptr},
      {"port empty", {{"mqtt", "mqtt://h:"}}, "no port", 10, nullptr},
      {"path", {{"mqtt", "mqtt://h:1883/x"}}, "nothing may follow", 10, nullptr},
      {"IPv6 unbracketed", {{"mqtt", "mqtt://::1:1883"}}, "in brackets", 10, nullptr},
      {"credentials in the address", {{"mqtt", "mqtt://u:pw@h"}}, "give mqtt.user", 10, nullptr},
      {"empty value",
       {{"mqtt", "mqtt://h"}, {"mqtt.qos", ""}},
       "mqtt.qos has no value",
       11,
       nullptr},
      {"unknown key",
       {{"mqtt", "mqtt://h"}, {"mqtt.passwd", "x"}},
       "unknown setting mqtt.passwd",
       11,
       nullptr},
      {"twice",
       {{"mqtt", "mqtt://h"}, {"mqtt.qos", "1"}, {"mqtt.qos", "2"}},
       "mqtt.qos is given twice (first on line 11)",
       12,
       nullptr},
      {"a key without the address", {{"mqtt.qos", "1"}}, "without \"mqtt = ", 10, nullptr},
      {"qos 3", {{"mqtt", "mqtt://h"}, {"mqtt.qos", "3"}}, "is not 0, 1 or 2", 11, nullptr},
      {"keep-alive 4",
       {{"mqtt", "mqtt://h"}, {"mqtt.keep_alive", "4"}},
       "not 5 to 3600",
       11,
       nullptr},
      {"keep-alive text",
       {{"mqtt", "mqtt://h"}, {"mqtt.keep_alive", "30s"}},
       "not 5 to 3600",
       11,
       nullptr},
      {"prefix with a wildcard",
       {{"mqtt", "mqtt://h"}, {"mqtt.topic_prefix", "toran/#"}},
       "wildcard",
       11,
       nullptr},
      {"prefix with $",
       {{"mqtt", "mqtt://h"}, {"mqtt.topic_prefix", "$SYS/x"}},
       "\"$\"",
       11,
       nullptr},
      {"prefix ends with /",
       {{"mqtt", "mqtt://h"}, {"mqtt.topic_prefix", "toran/"}},
       "ends with",
       11,
       nullptr},
      {"prefix empty level",
       {{"mqtt", "mqtt://h"}, {"mqtt.topic_prefix", "a//b"}},
       "empty level",
       11,
       nullptr},
      {"client id with /", {{"mqtt", "mqtt://h"}, {"mqtt.client_id", "a/b"}}, "\"/\"", 11, nullptr},
      {"password without user",
       {{"mqtt", "mqtt://h"}, {"mqtt.password", kSecret}},
       "mqtt.password without mqtt.user",
       11,
       nullptr},
      {"password twice over",
       {{"mqtt", "mqtt://h"},
        {"mqtt.user", "u"},
        {"mqtt.password", kSecret},
        {"mqtt.password_file", pw_owner}},
       "are both given",
       13,
       nullptr},
      {"password file for the group",
       {{"mqtt", "mqtt://h"}, {"mqtt.user", "u"}, {"mqtt.password_file", "pw_group"}},
       "may be read by its group or others (mode 640)",
       12,
       nullptr},
      {"password file for others",
       {{"mqtt", "mqtt://h"}, {"mqtt.user", "u"}, {"mqtt.password_file", "pw_others"}},
       "chmod 600",
       12,
       nullptr},
      {"password file empty",
       {{"mqtt", "mqtt://h"}, {"mqtt.user", "u"}, {"mqtt.password_file", "pw_empty"}},
       "no password on its first line",
       12,
       nullptr},
      {"password file missing",
       {{"mqtt", "mqtt://h"}, {"mqtt.user", "u"}, {"mqtt.password_file", "nowhere"}},
       "No such file or directory",
       12,
       nullptr},
      {"password file a folder",
       {{"mqtt", "mqtt://h"}, {"mqtt.user", "u"}, {"mqtt.password_file", "folder"}},
       "is not a file",
       12,
       nullptr},
      {"TLS file without TLS",
       {{"mqtt", "mqtt://h"}, {"mqtt.ca_file", "ca.pem"}},
       "write mqtts://",
       11,
       nullptr},
      {"CA missing",
       {{"mqtt", "mqtts://h"}, {"mqtt.ca_file", "none.pem"}},
       "No such file or directory",
       11,
       nullptr},
      {"certificate without key",
       {{"mqtt", "mqtts://h"}, {"mqtt.cert_file", "client.pem"}},
       "without mqtt.key_file",
       11,
       nullptr},
      {"key without certificate",
       {{"mqtt", "mqtts://h"}, {"mqtt.key_file", "client.key"}},
       "without mqtt.cert_file",
       11,
       nullptr},
      {"key for others",
       {{"mqtt", "mqtts://h"}, {"mqtt.cert_file", "client.pem"}, {"mqtt.key_file", "open.key"}},
       "may be read by others (mode 644)",
       12,
       nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> errors;
    const auto s = Parse(row.keys, &errors);
    // Checked for every row before the two kinds part, so no mistake, about the password or about
    // anything else, may quote it.
    for (const std::string& e : errors) EXPECT_EQ(e.find(kSecret), std::string::npos) << e;
    if (!row.error) {
      ASSERT_TRUE(s.has_value()) << (errors.empty() ? "" : errors[0]);
      EXPECT_TRUE(errors.empty());
      row.check(*s);
      continue;
    }
    EXPECT_FALSE(s.has_value());
    // Exactly one error: a mistake must not bring others after it. A port that is out of range,
    // for example, may not also be reported as a missing address.
    ASSERT_EQ(errors.size(), 1u) << errors[0];
    // Each message starts with the file and the line, as in "north.conf:11: " after the folder's
    // path.
    const std::string head = Config() + ":" + std::to_string(row.line) + ": ";
    EXPECT_TRUE(errors[0].starts_with(head)) << errors[0];
    EXPECT_NE(errors[0].find(row.error), std::string::npos) << errors[0];
  }
}

// A file name with a blank or letters outside ASCII gives default names that topics and client
// ids take (blanks and wildcards made "_" in the prefix, every character but ASCII letters,
// digits, ".", "-" and "_" in the client id), each change said once as a warning.
TEST_F(MqttSettingsTest, DefaultsFromAFileNameThatTopicsDoNotTakeAreMadeSafe) {
  // The prefix and the client id follow different rules, so one file name can change both, one or
  // neither.
  struct Row {
    const char* file;
    const char* prefix;
    // The leading "-" fixes how many "_" there are. "Север 1" must give six, five for the letters
    // and one for the blank; one for each byte would give more, as these letters take two bytes
    // each in UTF-8.
    const char* id_end;
    // One warning for each default that had to change: "Север" is kept in the prefix and replaced
    // only in the client id, which makes one, while the blank in "Север 1" changes both, which
    // makes two.
    std::size_t warnings;
  } rows[] = {
      {"north.conf", "toran/north", "-north", 0},
      {"Север 1.conf", "toran/Север_1", "-______1", 2},
      {"Север.conf", "toran/Север", "-_____", 1},
      {"a+b#c.conf", "toran/a_b_c", "-a_b_c", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    toran::host::ConfigMistakes mistakes(row.file);
    const auto s = ParseMqttSettings({SettingLine{3, "mqtt", "mqtt://h"}},
                                     (dir_ / row.file).string(), mistakes);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->topic_prefix, row.prefix);
    EXPECT_TRUE(s->client_id.ends_with(row.id_end)) << s->client_id;
    // kCount is the answer for "no problem": the client id made from the file name must pass the
    // same check as any topic level.
    EXPECT_EQ(LevelProblem(s->client_id), toran::host::HostText::kCount);
    EXPECT_EQ(mistakes.warnings().size(), row.warnings);
  }
}

// Each of the four lines has a mistake of its own. The parser must go on after the first, the
// broken address, so that the user can mend all of them at once.
TEST_F(MqttSettingsTest, EveryMistakeIsNamedInOnePass) {
  std::vector<std::string> errors;
  EXPECT_FALSE(Parse({{"mqtt", "mqtt://h:99999"},
                      {"mqtt.qos", "9"},
                      {"mqtt.keep_alive", "1"},
                      {"mqtt.bogus", "1"}},
                     &errors));
  EXPECT_EQ(errors.size(), 4u);
}

TEST_F(MqttSettingsTest, TheReportReadsBackAndHidesThePassword) {
  std::vector<std::string> errors;
  const auto inline_pw = Parse({{"mqtt", "mqtts://h:8884"},
                                {"mqtt.user", "dispatch"},
                                {"mqtt.password", kSecret},
                                {"mqtt.ca_file", "ca.pem"}},
                               &errors);
  ASSERT_TRUE(inline_pw) << errors[0];
  const std::vector<std::string> report = MqttSettingsReport(*inline_pw);
  std::string all;
  for (const auto& l : report) all += l + "\n";
  EXPECT_EQ(all.find(kSecret), std::string::npos) << all;
  // The line end is part of the search, so nothing may follow "(set)" on that line.
  EXPECT_NE(all.find("mqtt.password = (set)\n"), std::string::npos) << all;
  EXPECT_NE(all.find("mqtt.user = dispatch\n"), std::string::npos) << all;
  // The report gives the name as it was written and not the resolved path.
  EXPECT_NE(all.find("mqtt.ca_file = ca.pem\n"), std::string::npos) << all;

  // Every line that is not a comment is a key = value that parses back to the same settings,
  // but for the password shown as "(set)".
  std::vector<std::pair<std::string, std::string>> keys;
  for (const auto& l : report) {
    if (l.starts_with("#")) continue;
    // Splits at the first " = ", so a value that holds the same characters would stay whole; 3 is
    // the length of the separator.
    const auto eq = l.find(" = ");
    ASSERT_NE(eq, std::string::npos) << l;
    keys.emplace_back(l.substr(0, eq), l.substr(eq + 3));
  }
  errors.clear();
  const auto back = Parse(keys, &errors);
  ASSERT_TRUE(back) << errors[0];
  // Neither the client id nor the prefix was given above, so this also shows that the defaults are
  // the same after the round trip.
  EXPECT_EQ(back->client_id, inline_pw->client_id);
  EXPECT_EQ(back->topic_prefix, inline_pw->topic_prefix);
  EXPECT_EQ(back->port, 8884);
  // Read back, the mark is taken as an ordinary password, which shows that the report's line has
  // the form of a real setting.
  EXPECT_EQ(back->password, "(set)");

  // With a password file the report names the file, as the configuration does, and the password
  // read from it must not appear.
  const auto from_file = Parse(
      {{"mqtt", "mqtt://h"}, {"mqtt.user", "u"}, {"mqtt.password_file", "pw_owner"}}, &errors);
  ASSERT_TRUE(from_file);
  std::string file_report;
  for (const auto& l : MqttSettingsReport(*from_file)) file_report += l + "\n";
  EXPECT_EQ(file_report.find(kSecret), std::string::npos) << file_report;
  EXPECT_NE(file_report.find("mqtt.password_file = pw_owner\n"), std::string::npos);
}

}  // namespace
