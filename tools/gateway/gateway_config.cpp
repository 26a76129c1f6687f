/*
 * Reads the [gateway] section of a site file into a GatewayConfig, writes it back as text and
 * decides which clients may write. One table, kGatewayKeys, drives the reading, the report and the
 * list of key names, so a new key needs one entry there. ParseGatewaySection sends each line to
 * its key's reader, sets the mqtt lines aside for their own parser and settles the objects' units
 * once the lines are read. ResolveCentrePaths then fills in the paths that were not given, and
 * MayWrite checks a client's address against the writers that were read.
 */
#include "tools/gateway/gateway_config.h"

#include <asio/ip/address.hpp>
#include <asio/ip/network_v4.hpp>
#include <asio/ip/network_v6.hpp>
#include <map>
#include <set>

#include "host/text_words.h"
#include "host/whole_number.h"

namespace toran::gateway {
namespace {

using host::HostText;
using host::SettingRead;

// The overload with an error code makes a malformed address a plain false instead of an exception.
// Host names fail as well, since nothing is looked up.
bool IsAddress(const std::string& text) {
  asio::error_code ec;
  asio::ip::make_address(text, ec);
  return !ec;
}

// "192.168.1.0/24", "fd00::/8" or one address.
bool IsWriterRange(const std::string& text) {
  asio::error_code ec;
  if (text.find('/') == std::string::npos) return IsAddress(text);
  // A colon occurs in IPv6 text alone, so it picks the parser for the part before the slash.
  if (text.find(':') != std::string::npos)
    asio::ip::make_network_v6(text, ec);
  else
    asio::ip::make_network_v4(text, ec);
  return !ec;
}

// Whether the client lies in a range that IsWriterRange accepted. The two must be of one family,
// so MayWrite turns an IPv4-mapped IPv6 client into plain IPv4 before it calls this.
bool InRange(const std::string& range, const asio::ip::address& client) {
  asio::error_code ec;
  if (range.find('/') == std::string::npos) {
    const asio::ip::address a = asio::ip::make_address(range, ec);
    return !ec && a == client;
  }
  if (client.is_v4() && range.find(':') == std::string::npos) {
    const asio::ip::network_v4 net = asio::ip::make_network_v4(range, ec);
    if (ec) return false;
    const auto mask = net.netmask().to_uint();
    return (client.to_v4().to_uint() & mask) == (net.network().to_uint() & mask);
  }
  if (client.is_v6() && range.find(':') != std::string::npos) {
    const asio::ip::network_v6 net = asio::ip::make_network_v6(range, ec);
    if (ec) return false;
    const auto bytes = client.to_v6().to_bytes(), base = net.network().to_bytes();
    const unsigned prefix = net.prefix_length();
    // Compares the first prefix bits, highest bit of each byte first: bit 10 is byte 1 with mask
    // 0x20. For fd00::/8 the loop looks at byte 0 alone, and a prefix of 0 matches every IPv6
    // client.
    for (unsigned bit = 0; bit < prefix; ++bit) {
      const unsigned i = bit / 8, m = 0x80u >> (bit % 8);
      if ((bytes[i] & m) != (base[i] & m)) return false;
    }
    return true;
  }
  // The client and the range are of different families.
  return false;
}


// What the reading of the section keeps beside the configuration: the units given.
struct Reading {
  const std::vector<host::ObjectConfig>& objects;
  // An object missing here gets a default unit in ResolveUnits; one stored with 0 was given "none"
  // and stays without.
  std::map<std::size_t, int> units;       // object index -> unit (0: none)
  std::map<std::size_t, int> unit_lines;  // object index -> line of its unit.N
  std::map<long long, std::size_t> index_of;  // object id -> index, made at the first unit.N
};

using Report = std::vector<std::string>;  // "key = value" lines

// One key of [gateway]: what its value should be (its help), how it is read, and how the
// report writes it back. A key ending in "." is a family ("unit.7"). The table's order is the
// report's.
struct GatewayKey {
  std::string_view key;
  HostText help;
  // Reads one value into the configuration, or into Reading for units, and reports a bad one
  // through SettingRead. The lambdas in the table capture nothing, which lets them convert to
  // these plain pointers.
  void (*read)(GatewayConfig&, const SettingRead&, Reading&);
  void (*show)(const GatewayConfig&, const std::vector<host::ObjectConfig>&, Report&);
};

// A path of the centre's, or none; given, so that its default no longer applies.
void ReadPath(const SettingRead& s, std::string& into, bool& given) {
  // An empty value is a mistake, so having no path must be written out as "none"; it is kept as an
  // empty string.
  if (s.value().empty()) return s.Bad();
  into = s.value() == "none" ? std::string() : std::string(s.value());
  given = true;
}

// The reverse of ReadPath, so that a reported line can be read again.
std::string Shown(const std::string& path) {
  return path.empty() ? std::string("none") : path;
}

const GatewayKey kGatewayKeys[] = {
    {"listen", HostText::kExpectListen,
     [](GatewayConfig& c, const SettingRead& s, Reading&) {
       // HOST:PORT, with an IPv6 host in brackets.
       const std::string_view value = s.value();
       // The last colon parts the port from the host, because an IPv6 host has colons of its own:
       // "[::1]:502" gives "[::1]" and 502, and the brackets come off below.
       const auto colon = value.rfind(':');
       const auto port = colon == std::string_view::npos
                             ? std::nullopt
                             : host::ParseWhole(value.substr(colon + 1), 1, 65535);
       std::string address(colon == std::string_view::npos ? value : value.substr(0, colon));
       if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
         address = address.substr(1, address.size() - 2);
       // Both parts are checked before either is stored, so a bad value leaves the former host and
       // port together. A value without a colon has no port and fails here.
       if (!port || !IsAddress(address)) return s.Bad();
       c.listen_host = address;
       c.listen_port = static_cast<unsigned>(*port);
     },
     [](const GatewayConfig& c, const std::vector<host::ObjectConfig>&, Report& r) {
       // An IPv6 host was stored without its brackets; they go back on so that the port stays
       // distinct.
       const bool v6 = c.listen_host.find(':') != std::string::npos;
       r.push_back("listen = " + (v6 ? "[" + c.listen_host + "]" : c.listen_host) + ":" +
                   std::to_string(c.listen_port));
     }},
    {"unit.", HostText::kExpectUnit,
     [](GatewayConfig&, const SettingRead& s, Reading& reading) {
       // Skips the five characters of "unit.", so "unit.7" leaves "7", which is an object's id and
       // not its position in the list.
       const std::string_view written = std::string_view(s.key()).substr(5);
       const auto number = host::ParseWhole(written, host::kLowestId, host::kHighestId);
       if (reading.index_of.empty())  // a unit.N for each of many objects: no search each
         for (std::size_t i = 0; i < reading.objects.size(); ++i)
           reading.index_of[reading.objects[i].SiteId()] = i;
       std::optional<std::size_t> index;
       if (const auto at = number ? reading.index_of.find(*number) : reading.index_of.end();
           at != reading.index_of.end())
         index = at->second;
       if (!index) return s.Error(HostText::kUnitNoObject, {s.key(), written});
       // "none" is stored as 0, outside the 1 to kMostUnits that a number may take, so the two
       // cannot be confused.
       const auto unit = s.value() == "none" ? std::optional<long long>(0)
                                             : host::ParseWhole(s.value(), 1, kMostUnits);
       if (!unit) return s.Bad();
       reading.units[*index] = static_cast<int>(*unit);
       // Kept for ResolveUnits, which finds a clash after the lines have been read and still has
       // to name the right one.
       reading.unit_lines[*index] = s.line.line;
     },
     [](const GatewayConfig& c, const std::vector<host::ObjectConfig>& objects, Report& r) {
       // The units lie in the objects' order; the second bound keeps a configuration without
       // resolved units from being read past its end.
       for (std::size_t i = 0; i < objects.size() && i < c.units.size(); ++i)
         r.push_back("unit." + std::to_string(objects[i].SiteId()) + " = " +
                     (c.units[i] == 0 ? std::string("none") : std::to_string(c.units[i])));
     }},
    {"read_only", HostText::kExpectYesNo,
     [](GatewayConfig& c, const SettingRead& s, Reading&) {
       const auto yes = host::ParseYesNo(s.value());
       if (!yes) return s.Bad();
       c.read_only = *yes;
     },
     [](const GatewayConfig& c, const std::vector<host::ObjectConfig>&, Report& r) {
       r.push_back(std::string("read_only = ") + (c.read_only ? "yes" : "no"));
     }},
    {"writers", HostText::kExpectWriters,
     [](GatewayConfig& c, const SettingRead& s, Reading&) {
       // An empty list stands for "any" in MayWrite, and an empty value is refused below so that
       // it cannot open writing to everyone by accident.
       c.writers.clear();
       if (s.value() == "any") return;
       const auto words = host::Words(s.value());
       if (words.empty()) return s.Bad();
       for (const std::string_view w : words) {
         if (!IsWriterRange(std::string(w)))
           return s.Error(HostText::kBadValue, {w, s.key(), HostText::kExpectWriter});
         c.writers.push_back({std::string(w)});
       }
     },
     [](const GatewayConfig& c, const std::vector<host::ObjectConfig>&, Report& r) {
       std::string writers;
       for (const WriterRange& w : c.writers) writers += (writers.empty() ? "" : " ") + w.text;
       r.push_back("writers = " + (writers.empty() ? std::string("any") : writers));
       // An MQTT command comes through the broker, which does not tell who published it.
       r.push_back("# " + host::Say(HostText::kReportWritersModbusOnly));
     }},
    {"max_clients", HostText::kExpectClients,
     [](GatewayConfig& c, const SettingRead& s, Reading&) {
       // The bounds keep the number within an int for the cast below; 0 is refused, so it cannot
       // be used to mean "no limit".
       const auto n = host::ParseWhole(s.value(), 1, 4096);
       if (!n) return s.Bad();
       c.max_clients = static_cast<int>(*n);
     },
     [](const GatewayConfig& c, const std::vector<host::ObjectConfig>&, Report& r) {
       r.push_back("max_clients = " + std::to_string(c.max_clients));
     }},
    {"max_clients_per_address", HostText::kExpectClients,
     [](GatewayConfig& c, const SettingRead& s, Reading&) {
       const auto n = host::ParseWhole(s.value(), 1, 4096);
       if (!n) return s.Bad();
       c.max_clients_per_address = static_cast<int>(*n);
     },
     [](const GatewayConfig& c, const std::vector<host::ObjectConfig>&, Report& r) {
       r.push_back("max_clients_per_address = " + std::to_string(c.max_clients_per_address));
     }},
    {"idle_timeout", HostText::kExpectIdleSeconds,
     [](GatewayConfig& c, const SettingRead& s, Reading&) {
       // Whole seconds from 1 up to a day; 0 is refused here too, so the timeout cannot be
       // switched off with it.
       const auto n = host::ParseWhole(s.value(), 1, 86400);
       if (!n) return s.Bad();
       c.idle_seconds = static_cast<int>(*n);
     },
     [](const GatewayConfig& c, const std::vector<host::ObjectConfig>&, Report& r) {
       r.push_back("idle_timeout = " + std::to_string(c.idle_seconds));
     }},
    // What the centre manages: paths, or none.
    {"state_folder", HostText::kExpectPathOrNone,
     [](GatewayConfig& c, const SettingRead& s, Reading&) { ReadPath(s, c.state_folder, c.state_folder_given); },
     [](const GatewayConfig& c, const std::vector<host::ObjectConfig>&, Report& r) {
       r.push_back("state_folder = " + Shown(c.state_folder));
     }},
    {"schedule_folder", HostText::kExpectPathOrNone,
     [](GatewayConfig& c, const SettingRead& s, Reading&) { ReadPath(s, c.schedule_folder, c.schedule_folder_given); },
     [](const GatewayConfig& c, const std::vector<host::ObjectConfig>&, Report& r) {
       r.push_back("schedule_folder = " + Shown(c.schedule_folder));
     }},
    {"journal", HostText::kExpectPathOrNone,
     [](GatewayConfig& c, const SettingRead& s, Reading&) { ReadPath(s, c.journal, c.journal_given); },
     [](const GatewayConfig& c, const std::vector<host::ObjectConfig>&, Report& r) {
       r.push_back("journal = " + Shown(c.journal));
     }},
    {"journal_max_age", HostText::kExpectJournalDays,
     [](GatewayConfig& c, const SettingRead& s, Reading&) {
       // The age is counted in whole days, and there is no word for keeping events without limit.
       const auto n = host::ParseWhole(s.value(), 1, 36500);
       if (!n) return s.Bad();
       c.journal_max_age_days = *n;
     },
     [](const GatewayConfig& c, const std::vector<host::ObjectConfig>&, Report& r) {
       r.push_back("journal_max_age = " + std::to_string(c.journal_max_age_days));
     }},
    {"journal_max_events", HostText::kExpectJournalEvents,
     [](GatewayConfig& c, const SettingRead& s, Reading&) {
       const auto n = host::ParseWhole(s.value(), 1000, 100000000);
       if (!n) return s.Bad();
       c.journal_max_events = *n;
     },
     [](const GatewayConfig& c, const std::vector<host::ObjectConfig>&, Report& r) {
       r.push_back("journal_max_events = " + std::to_string(c.journal_max_events));
     }},
};

// The entry for a written key, or null for an unknown one. A name ending in "." matches by its
// beginning, so "unit.7" finds "unit."; the others must match whole, so "journal_max_age" is not
// taken for "journal".
const GatewayKey* FindKey(std::string_view key) {
  for (const GatewayKey& k : kGatewayKeys)
    if (k.key.ends_with('.') ? key.starts_with(k.key) : key == k.key) return &k;
  return nullptr;
}

// Every object gets its unit: the one given, or its position up to the 247th; past it none, said
// once. Two objects with one unit are a mistake, named at the later one's line (or its
// [object]'s, for a default).
void ResolveUnits(const Reading& reading, GatewayConfig& config, host::ConfigMistakes& mistakes) {
  // Holds the first object to take each unit, against which later ones are checked.
  std::map<int, std::size_t> taken;  // unit -> object index
  std::size_t without = 0, first_without = 0;
  const auto& objects = reading.objects;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const auto given = reading.units.find(i);
    const bool past = i >= static_cast<std::size_t>(kMostUnits);
    // Positions count from 0 and units from 1: the object at index 0 defaults to unit 1, the one
    // at index kMostUnits is the first without. A given unit does not shift the defaults of the
    // others.
    const int unit = given != reading.units.end() ? given->second
                     : past                       ? 0
                                                  : static_cast<int>(i) + 1;
    // One entry per object, 0 included, because GatewayText finds an object's unit by its index.
    config.units.push_back(unit);
    // Counts the objects that ran out of defaults, not those given "none"; the first of them
    // supplies the line and id for the single warning.
    if (given == reading.units.end() && past && without++ == 0) first_without = i;
    if (unit == 0) continue;  // polled, but no Modbus unit
    // try_emplace leaves the earlier owner in place. If the first object is given unit 2 and the
    // second has none given, the second defaults to 2 as well and is reported, at its own [object]
    // line.
    const auto [at, added] = taken.try_emplace(unit, i);
    if (!added)
      mistakes.Error(given != reading.units.end() ? reading.unit_lines.at(i) : objects[i].line,
                     HostText::kUnitTaken,
                     {unit, objects[i].SiteId(), objects[at->second].SiteId()});
  }
  if (without > 0)
    mistakes.Warning(objects[first_without].line, HostText::kObjectsWithoutUnit,
                     {without, kMostUnits, objects[first_without].SiteId()});
}

}  // namespace

// Fills in the paths not given and puts relative ones under folder. The state folder comes first,
// since the other two derive from it: with folder "/etc/site" and state_folder "state" it becomes
// "/etc/site/state", and the journal defaults to "/etc/site/state/journal.sqlite".
void ResolveCentrePaths(GatewayConfig& c, const std::string& folder,
                        const std::string& state_directory) {
  const auto whole = [&](const std::string& path) {
    // An empty path means none and has to stay empty; joined to the folder it would name the
    // folder itself.
    return path.empty() || path.front() == '/' || folder.empty() ? path : folder + "/" + path;
  };
  // The flag tells "none" from a key left out, as both leave the path empty. With "none" here, no
  // schedule folder or journal is derived below.
  if (!c.state_folder_given) c.state_folder = state_directory;
  c.state_folder = whole(c.state_folder);
  if (!c.schedule_folder_given && !c.state_folder.empty())
    c.schedule_folder = c.state_folder + "/schedules";
  if (!c.journal_given && !c.state_folder.empty()) c.journal = c.state_folder + "/journal.sqlite";
  c.schedule_folder = whole(c.schedule_folder);
  c.journal = whole(c.journal);
}

GatewayConfig ParseGatewaySection(const host::SiteText& text,
                                  const std::vector<host::ObjectConfig>& objects,
                                  host::ConfigMistakes& mistakes) {
  GatewayConfig config;
  Reading reading{objects, {}, {}, {}};
  for (const host::SiteSection* section : host::SectionsNamed(text, "gateway")) {
    // Begins anew with each section, so the check for a key given twice covers one section at a
    // time.
    std::set<std::string> given;
    for (const host::SettingLine& line : section->settings) {
      // Comes before the checks for repeated and unknown keys, so neither is applied to the mqtt
      // lines here.
      if (line.key.starts_with("mqtt")) {
        config.mqtt.push_back(line);  // the MQTT client's parser judges these
        continue;
      }
      // The first value given stays in force; the repeated line is reported and not read.
      if (!given.insert(line.key).second) {
        mistakes.Error(line.line, HostText::kKeyGivenTwiceIn, {line.key, "[gateway]"});
        continue;
      }
      const GatewayKey* key = FindKey(line.key);
      // For an unknown key kCount merely fills the place of the help text; the error below brings
      // its own text.
      const SettingRead s{line, mistakes, key != nullptr ? key->help : HostText::kCount};
      if (key == nullptr) {
        s.Error(HostText::kUnknownKeyIn, {line.key, "[gateway]"});
        continue;
      }
      key->read(config, s, reading);
    }
  }
  // Has to wait for the last line, since a default may clash with a unit given further down. It
  // also runs without a [gateway] section, so the objects still get their default units.
  ResolveUnits(reading, config, mistakes);
  return config;
}

bool MayWrite(const GatewayConfig& config, std::string_view client_address) {
  // Overrides the writers list, "any" included.
  if (config.read_only) return false;
  if (config.writers.empty()) return true;
  asio::error_code ec;
  asio::ip::address client = asio::ip::make_address(std::string(client_address), ec);
  // An address that cannot be read is refused, not let through.
  if (ec) return false;
  // An IPv4 client on an IPv6 socket arrives as ::ffff:a.b.c.d.
  if (client.is_v6() && client.to_v6().is_v4_mapped())
    client = asio::ip::make_address_v4(asio::ip::v4_mapped, client.to_v6());
  for (const WriterRange& r : config.writers)
    if (InRange(r.text, client)) return true;
  return false;
}

// Shows the settings in the table's order, defaults included. The units and paths appear as they
// stand in c, so they should be resolved first. The mqtt lines are not part of it.
std::string GatewayText(const GatewayConfig& c, const std::vector<host::ObjectConfig>& objects) {
  Report report;
  for (const GatewayKey& key : kGatewayKeys) key.show(c, objects, report);
  std::string out = "[gateway]\n";
  for (const std::string& line : report) out += line + "\n";
  return out;
}

// The table's names joined by commas; a family gets a placeholder for its number, so "unit." is
// listed as "unit.NUMBER".
std::string GatewayKeyNames() {
  std::string out;
  for (const GatewayKey& key : kGatewayKeys)
    out += (out.empty() ? "" : ", ") + std::string(key.key) + (key.key.ends_with('.') ? "NUMBER" : "");
  return out;
}

}  // namespace toran::gateway
