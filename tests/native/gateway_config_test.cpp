// The [gateway] section of a site's configuration: its settings, its defaults, and each mistake
// with its exact message at its line; the writers' addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/gateway/gateway_config.h"

#include "host/site_text.h"

namespace {

using namespace toran::gateway;

// Runs configuration text through the stages a site file passes: split into sections, objects
// parsed, then the gateway section parsed against those objects. One ConfigMistakes collects from
// all the stages, so errors and warnings can be compared as whole lines with file name and line
// number. The objects must be parsed first, because a unit.NUMBER key names an object by its
// number. The write permission test skips the parsing and fills a GatewayConfig by hand.
struct Parsed {
  GatewayConfig config;
  std::vector<std::string> errors;    // "file:line: message"
  std::vector<std::string> warnings;  // "file:line: warning: message"
};

// The errors and warnings are copied out last, once ParseGatewaySection has added its own; copied
// any earlier they would lack the gateway's mistakes.
Parsed Parse(const std::string& text) {
  toran::host::ConfigMistakes mistakes("s.conf");
  const toran::host::SiteText split = toran::host::SplitSiteText(text, mistakes);
  const std::vector<toran::host::ObjectConfig> objects = toran::host::ParseObjects(split, mistakes);
  Parsed out{ParseGatewaySection(split, objects, mistakes), {}, {}};
  out.errors = toran::host::ErrorLines(mistakes.errors());
  out.warnings = toran::host::WarningLines(mistakes.warnings());
  return out;
}

const std::string kObjects =
    "[object]\nname = A\nnumber = 7\naddress = 07\n[object]\nname = B\nnumber = 9\naddress = 09\n";

TEST(GatewayConfig, Defaults) {
  const Parsed p = Parse(kObjects);
  // Reading errors[0] is harmless when there are none: GoogleTest evaluates the streamed message
  // just on failure, and then the list has an entry.
  ASSERT_TRUE(p.errors.empty()) << p.errors[0];
  EXPECT_EQ(p.config.listen_host, "127.0.0.1");
  EXPECT_EQ(p.config.listen_port, 1502u);
  EXPECT_FALSE(p.config.read_only);
  EXPECT_TRUE(p.config.writers.empty());
  EXPECT_EQ(p.config.max_clients, 64);
  EXPECT_EQ(p.config.max_clients_per_address, 8);
  EXPECT_EQ(p.config.idle_seconds, 60);
  EXPECT_EQ(p.config.units, (std::vector<int>{1, 2}));  // each object's position
}

TEST(GatewayConfig, SettingsBesideTheObjects) {
  // The order of the unit lines matters: unit 1 goes to object 9 while object 7 would still hold
  // it by position, and the next line moves object 7 to 247. No clash may be reported, so clashes
  // have to be judged on the final units.
  const Parsed p = Parse(kObjects +
                         "[gateway]  # after the objects, too\nlisten = [::1]:5020\nunit.9 = 1\n"
                         "unit.7 = 247\nread_only = yes\nwriters = 10.0.0.0/24 ::1\n"
                         "max_clients = 1000\nidle_timeout = 5\nmqtt_host = broker\n"
                         "max_clients_per_address = 2\n");
  ASSERT_TRUE(p.errors.empty()) << p.errors[0];
  EXPECT_EQ(p.config.listen_host, "::1");
  EXPECT_EQ(p.config.listen_port, 5020u);
  // In the order of the objects, not of the unit lines: object 7 comes first with 247, then object
  // 9 with 1.
  EXPECT_EQ(p.config.units, (std::vector<int>{247, 1}));
  EXPECT_TRUE(p.config.read_only);
  EXPECT_EQ(p.config.max_clients, 1000);
  EXPECT_EQ(p.config.max_clients_per_address, 2);
  EXPECT_EQ(p.config.idle_seconds, 5);
  ASSERT_EQ(p.config.mqtt.size(), 1u);  // handed on to the MQTT client, not judged here
  EXPECT_EQ(p.config.mqtt[0].key, "mqtt_host");
  EXPECT_EQ(p.config.mqtt[0].line, 17);
}

TEST(GatewayConfig, EachMistakeAtItsLine) {
  struct Case {
    const char* name;
    std::string gateway;  // the section's lines, after "[gateway]" on line 1
    std::string error;
  } cases[] = {
      {"port out of range", "listen = 127.0.0.1:70000",
       "s.conf:2: bad value \"127.0.0.1:70000\" for listen (ADDRESS:PORT, e.g. 127.0.0.1:1502 or "
       "[::1]:1502)"},
      {"no address", "listen = localhost:1502",
       "s.conf:2: bad value \"localhost:1502\" for listen (ADDRESS:PORT, e.g. 127.0.0.1:1502 or "
       "[::1]:1502)"},
      {"unit 0", "unit.7 = 0", "s.conf:2: bad value \"0\" for unit.7 (a unit id from 1 to 247, or none)"},
      {"unit 248", "unit.7 = 248",
       "s.conf:2: bad value \"248\" for unit.7 (a unit id from 1 to 247, or none)"},
      {"no such object", "unit.8 = 3", "s.conf:2: \"unit.8\": no object has the number 8"},
      {"one unit twice", "unit.9 = 1", "s.conf:2: unit 1 of object 9 is already that of object 7"},
      {"read_only", "read_only = sometimes",
       "s.conf:2: bad value \"sometimes\" for read_only (yes or no)"},
      {"writers", "writers = 10.0.0.0/33",
       "s.conf:2: bad value \"10.0.0.0/33\" for writers (an address or a network like 10.0.0.0/24 "
       "or fd00::/8)"},
      {"max_clients", "max_clients = 0",
       "s.conf:2: bad value \"0\" for max_clients (a number of clients from 1 to 4096)"},
      {"max_clients_per_address", "max_clients_per_address = 4097",
       "s.conf:2: bad value \"4097\" for max_clients_per_address (a number of clients from 1 to "
       "4096)"},
      {"idle_timeout", "idle_timeout = x",
       "s.conf:2: bad value \"x\" for idle_timeout (seconds from 1 to 86400)"},
      {"unknown key", "port = 502", "s.conf:2: unknown key \"port\" in [gateway]"},
      {"given twice", "read_only = no\nread_only = yes",
       "s.conf:3: \"read_only\" given twice in [gateway]"},
      {"no equals sign", "listen", "s.conf:2: malformed line \"listen\" (expected key = value)"},
      {"a second section", "read_only = no\n[gateway]",
       "s.conf:3: a second [gateway] section (the first is at line 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed p = Parse("[gateway]\n" + c.gateway + "\n" + kObjects);
    // Exactly one error: a mistake must not set off a second message. The message guards against
    // an empty list because this check also fails when no error was found.
    ASSERT_EQ(p.errors.size(), 1u) << (p.errors.empty() ? "" : p.errors[0]);
    EXPECT_EQ(p.errors[0], c.error);
  }
}

// A site of more than 247 objects: those past the 247th are polled with no unit unless given
// one, said once; a unit given to one of them is taken, and clashes are still mistakes.
TEST(GatewayConfig, PositionsPast247HaveNoUnitUnlessGivenOne) {
  std::string objects;
  for (int i = 1; i <= 250; ++i)
    objects += "[object]\nname = C\nnumber = " + std::to_string(i) + "\naddress = " +
               std::to_string(i) + "\n";
  const Parsed past = Parse(objects);
  ASSERT_TRUE(past.errors.empty()) << past.errors[0];
  ASSERT_EQ(past.config.units.size(), 250u);
  // Indexes are one less than positions: units[246] is object 247, the last to get a unit by
  // position. A 0 means no unit, which is why it is not accepted as a value for unit.NUMBER.
  EXPECT_EQ(past.config.units[246], 247);
  EXPECT_EQ(past.config.units[247], 0);
  EXPECT_EQ(past.config.units[249], 0);
  EXPECT_EQ(past.warnings,
            (std::vector<std::string>{
                "s.conf:989: warning: 3 object(s) past the 247th, from object 248 on, have no "
                "Modbus unit: they are polled, but no Modbus client reads them (give one "
                "unit.NUMBER = 1 to 247 to serve it)"}));
  // Object 12 gives up its unit with "none" and object 250 takes it. Without the "none" line, unit
  // 12 would be held twice.
  const Parsed given = Parse("[gateway]\nunit.250 = 12\nunit.12 = none\n" + objects);
  ASSERT_TRUE(given.errors.empty()) << given.errors[0];
  EXPECT_EQ(given.config.units[249], 12);
  EXPECT_EQ(given.config.units[11], 0);
  EXPECT_EQ(given.warnings.size(), 1u);  // 248 and 249 still have none
  // Object 3 holds unit 3 merely by position, yet that counts as taken. The error is placed at the
  // line that was written, not at object 3.
  const Parsed clash = Parse("[gateway]\nunit.249 = 3\n" + objects);
  ASSERT_EQ(clash.errors.size(), 1u);
  EXPECT_EQ(clash.errors[0], "s.conf:2: unit 3 of object 249 is already that of object 3");
}

// One file's mistakes speak one language: those of [gateway] and of [object] alike come from the
// host's catalogue, so in Russian none is left in English.
TEST(GatewayConfig, EveryMistakeInTheUsersLanguage) {
  toran::host::ConfigMistakes mistakes("s.conf");
  // Eight mistakes in all: the bad listen, the unit of an absent object, the unknown colour, the
  // bad read_only, its repetition, the misspelt section, the poll of 0 and the second [gateway].
  const toran::host::SiteText split = toran::host::SplitSiteText(
      "[gateway]\nlisten = x\nunit.8 = 3\ncolour = red\nread_only = maybe\nread_only = no\n"
      "[obejct]\n[object]\nname = A\nnumber = 7\naddress = 07\npoll = 0\n[gateway]\n",
      mistakes);
  // The returned configuration is dropped on purpose; what counts is what the two parsers add to
  // mistakes.
  ParseGatewaySection(split, toran::host::ParseObjects(split, mistakes), mistakes);
  const std::vector<toran::host::ConfigError> errors = mistakes.errors();
  // The count is asserted first, so a mistake that goes unreported cannot slip past the loop
  // below.
  ASSERT_EQ(errors.size(), 8u);
  for (const toran::host::ConfigError& e : errors) {
    SCOPED_TRACE(e.MessageIn(toran::host::Language::kEnglish));
    EXPECT_NE(e.MessageIn(toran::host::Language::kRussian),
              e.MessageIn(toran::host::Language::kEnglish));
  }
}

TEST(GatewayConfig, WhoMayWrite) {
  struct Case {
    const char* name;
    std::vector<std::string> writers;
    bool read_only;
    const char* client;
    bool may;
  } cases[] = {
      {"anyone by default", {}, false, "192.0.2.1", true},
      {"nobody when read-only", {}, true, "127.0.0.1", false},
      {"an address listed", {"127.0.0.1"}, false, "127.0.0.1", true},
      {"an address not listed", {"127.0.0.1"}, false, "127.0.0.2", false},
      {"inside a network", {"10.1.2.0/24"}, false, "10.1.2.200", true},
      {"outside a network", {"10.1.2.0/24"}, false, "10.1.3.1", false},
      {"an IPv4 client on an IPv6 socket", {"10.1.2.0/24"}, false, "::ffff:10.1.2.3", true},
      {"an IPv6 network", {"fd00::/8"}, false, "fd12::1", true},
      {"outside an IPv6 network", {"fd00::/8"}, false, "fe80::1", false},
      {"no address at all", {"127.0.0.1"}, false, "?", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GatewayConfig config;
    config.read_only = c.read_only;
    for (const std::string& w : c.writers) config.writers.push_back({w});
    EXPECT_EQ(MayWrite(config, c.client), c.may);
  }
}

}  // namespace
