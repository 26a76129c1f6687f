#include "tools/gateway/gateway_config.h"

#include <asio/ip/address.hpp>
#include <asio/ip/network_v4.hpp>
#include <asio/ip/network_v6.hpp>
#include <charconv>
#include <set>

#include "host/text_words.h"

namespace toran::gateway {
namespace {

using host::ConfigError;
using host::Trim;
using host::Words;

std::optional<long long> Integer(std::string_view s) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

bool IsAddress(const std::string& text) {
  asio::error_code ec;
  asio::ip::make_address(text, ec);
  return !ec;
}

// "192.168.1.0/24", "fd00::/8" or one address.
bool IsWriterRange(const std::string& text) {
  asio::error_code ec;
  if (text.find('/') == std::string::npos) return IsAddress(text);
  if (text.find(':') != std::string::npos)
    asio::ip::make_network_v6(text, ec);
  else
    asio::ip::make_network_v4(text, ec);
  return !ec;
}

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
    for (unsigned bit = 0; bit < prefix; ++bit) {
      const unsigned i = bit / 8, m = 0x80u >> (bit % 8);
      if ((bytes[i] & m) != (base[i] & m)) return false;
    }
    return true;
  }
  return false;
}

class Parser {
 public:
  Parser(const std::vector<host::ObjectConfig>& objects, std::string_view file)
      : objects_(objects), file_(file) {}

  ParsedGateway Run(const std::vector<SettingLine>& lines) {
    std::map<int, int> explicit_units;  // object index -> unit
    std::map<int, int> unit_lines;      // object index -> line of its unit.N
    std::set<std::string> given;
    for (const SettingLine& s : lines) {
      line_ = s.line;
      if (s.key.starts_with("mqtt")) {
        out_.config.mqtt.push_back(s);  // the MQTT client's parser judges these
        continue;
      }
      if (!given.insert(s.key).second) {
        Error("\"" + s.key + "\" given twice in [gateway]");
        continue;
      }
      out_.config.given.push_back(s);
      Set(s.key, s.value, explicit_units, unit_lines);
    }
    ResolveUnits(explicit_units, unit_lines);
    return std::move(out_);
  }

 private:
  void Error(std::string message) {
    out_.errors.push_back({std::string(file_), line_, std::move(message)});
  }
  void Bad(const std::string& key, std::string_view value, const std::string& expected) {
    Error("bad value \"" + std::string(value) + "\" for " + key + " (" + expected + ")");
  }

  void Set(const std::string& key, std::string_view value, std::map<int, int>& units,
           std::map<int, int>& unit_lines) {
    GatewayConfig& c = out_.config;
    if (key == "listen") {
      // HOST:PORT, with an IPv6 host in brackets.
      const auto colon = value.rfind(':');
      const auto port = colon == std::string_view::npos ? std::nullopt
                                                        : Integer(value.substr(colon + 1));
      std::string host(colon == std::string_view::npos ? value : value.substr(0, colon));
      if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
      if (!port || *port < 1 || *port > 65535 || !IsAddress(host))
        return Bad(key, value, "ADDRESS:PORT, e.g. 127.0.0.1:1502 or [::1]:1502");
      c.listen_host = host;
      c.listen_port = static_cast<unsigned>(*port);
    } else if (key == "read_only") {
      if (value == "yes" || value == "true" || value == "1")
        c.read_only = true;
      else if (value == "no" || value == "false" || value == "0")
        c.read_only = false;
      else
        Bad(key, value, "yes or no");
    } else if (key == "writers") {
      c.writers.clear();
      if (value == "any") return;
      const auto words = Words(value);
      if (words.empty()) return Bad(key, value, "any, or addresses and networks like 10.0.0.0/24");
      for (const std::string_view w : words) {
        if (!IsWriterRange(std::string(w)))
          return Bad(key, w, "an address or a network like 10.0.0.0/24 or fd00::/8");
        c.writers.push_back({std::string(w)});
      }
    } else if (key == "max_clients") {
      const auto n = Integer(value);
      if (!n || *n < 1 || *n > 4096) return Bad(key, value, "a number of clients from 1 to 4096");
      c.max_clients = static_cast<int>(*n);
    } else if (key == "max_clients_per_address") {
      const auto n = Integer(value);
      if (!n || *n < 1 || *n > 4096) return Bad(key, value, "a number of clients from 1 to 4096");
      c.max_clients_per_address = static_cast<int>(*n);
    } else if (key == "idle_timeout") {
      const auto n = Integer(value);
      if (!n || *n < 1 || *n > 86400) return Bad(key, value, "seconds from 1 to 86400");
      c.idle_seconds = static_cast<int>(*n);
    } else if (key.starts_with("unit.")) {
      const auto number = Integer(std::string_view(key).substr(5));
      int index = -1;
      for (std::size_t i = 0; number && i < objects_.size(); ++i)
        if (objects_[i].number == *number) index = static_cast<int>(i);
      if (index < 0)
        return Error("\"" + key + "\": no object has the number " + key.substr(5));
      const auto unit = value == "none" ? std::optional<long long>(0) : Integer(value);
      if (!unit || *unit < 0 || *unit > 247 || (*unit == 0 && value != "none"))
        return Bad(key, value, "a unit id from 1 to 247, or none");
      units[index] = static_cast<int>(*unit);
      unit_lines[index] = line_;
    } else {
      Error("unknown key \"" + key + "\" in [gateway]");
    }
  }

  // Every object gets its unit: the one given, or its position. Two objects with one unit are a
  // mistake, named at the later one's line (or the section's, for a default).
  void ResolveUnits(const std::map<int, int>& units, const std::map<int, int>& unit_lines) {
    std::map<int, std::size_t> taken;  // unit -> object index
    std::vector<int>& out = out_.config.units;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      const auto given = units.find(static_cast<int>(i));
      const int unit = given != units.end() ? given->second : static_cast<int>(i) + 1;
      out.push_back(unit);
      line_ = given != units.end() ? unit_lines.at(static_cast<int>(i)) : objects_[i].line;
      if (unit == 0) continue;  // polled, but no Modbus unit
      if (unit > 247) {
        Error("object " + std::to_string(objects_[i].number) + " is at position " +
              std::to_string(i + 1) + ", past unit 247: give it a unit (unit." +
              std::to_string(objects_[i].number) + " = ...)");
        continue;
      }
      const auto [at, added] = taken.try_emplace(unit, i);
      if (!added)
        Error("unit " + std::to_string(unit) + " of object " +
              std::to_string(objects_[i].number) + " is already that of object " +
              std::to_string(objects_[at->second].number));
    }
  }

  const std::vector<host::ObjectConfig>& objects_;
  std::string_view file_;
  int line_ = 0;
  ParsedGateway out_;
};

}  // namespace

SplitText SplitGatewaySection(std::string_view text, std::string_view file) {
  SplitText out;
  bool in_gateway = false;
  int sections = 0;
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view raw = text.substr(pos, end - pos);
    ++number;
    const std::string_view line = Trim(raw.substr(0, raw.find('#')));
    if (!line.empty() && line.front() == '[') {
      in_gateway = line == "[gateway]";
      if (in_gateway && ++sections > 1)
        out.errors.push_back({std::string(file), number, "a second [gateway] section"});
    }
    if (in_gateway) {
      if (!line.empty() && line.front() != '[') {
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || Trim(line.substr(0, equals)).empty())
          out.errors.push_back({std::string(file), number,
                                "malformed line \"" + std::string(line) + "\" (expected key = value)"});
        else
          out.gateway.push_back({number, std::string(Trim(line.substr(0, equals))),
                                 std::string(Trim(line.substr(equals + 1)))});
      }
    } else {
      out.objects_text.append(raw);
    }
    if (end < text.size()) out.objects_text.push_back('\n');
    pos = end + 1;
  }
  return out;
}

ParsedGateway ParseGatewaySection(const std::vector<SettingLine>& lines,
                                  const std::vector<host::ObjectConfig>& objects,
                                  std::string_view file) {
  return Parser(objects, file).Run(lines);
}

bool MayWrite(const GatewayConfig& config, std::string_view client_address) {
  if (config.read_only) return false;
  if (config.writers.empty()) return true;
  asio::error_code ec;
  asio::ip::address client = asio::ip::make_address(std::string(client_address), ec);
  if (ec) return false;
  // An IPv4 client on an IPv6 socket arrives as ::ffff:a.b.c.d.
  if (client.is_v6() && client.to_v6().is_v4_mapped())
    client = asio::ip::make_address_v4(asio::ip::v4_mapped, client.to_v6());
  for (const WriterRange& r : config.writers)
    if (InRange(r.text, client)) return true;
  return false;
}

std::string GatewayText(const GatewayConfig& c, const std::vector<host::ObjectConfig>& objects) {
  std::string out = "[gateway]\n";
  const bool v6 = c.listen_host.find(':') != std::string::npos;
  out += "listen = " + (v6 ? "[" + c.listen_host + "]" : c.listen_host) + ":" +
         std::to_string(c.listen_port) + "\n";
  for (std::size_t i = 0; i < objects.size() && i < c.units.size(); ++i)
    out += "unit." + std::to_string(objects[i].number) + " = " +
           (c.units[i] == 0 ? std::string("none") : std::to_string(c.units[i])) + "\n";
  out += std::string("read_only = ") + (c.read_only ? "yes" : "no") + "\n";
  std::string writers;
  for (const WriterRange& w : c.writers) writers += (writers.empty() ? "" : " ") + w.text;
  out += "writers = " + (writers.empty() ? std::string("any") : writers) + "\n";
  // An MQTT command comes through the broker, which does not tell who published it.
  out += "# writers: Modbus writes only; an MQTT command is taken from any client that the\n"
         "# broker's ACL lets publish it (its address cannot be known through a broker)\n";
  out += "max_clients = " + std::to_string(c.max_clients) + "\n";
  out += "max_clients_per_address = " + std::to_string(c.max_clients_per_address) + "\n";
  out += "idle_timeout = " + std::to_string(c.idle_seconds) + "\n";
  // The MQTT client's settings as it read them: its password never shown.
  if (c.mqtt_settings)
    for (const std::string& line : mqtt::MqttSettingsReport(*c.mqtt_settings)) out += line + "\n";
  return out;
}

}  // namespace toran::gateway
