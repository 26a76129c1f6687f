#include "tools/gateway/mqtt/messages.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "host_interface/date_time.h"

namespace toran::gateway::mqtt {

namespace {

// The position is the parameter's index in values, alarms and texts, so a moved key would label
// another parameter's data. The 24 in ParamKey and StateMessage must follow the table's size.
constexpr const char* kParamKeys[24] = {
    "time",   "fault",  "mode",          "out1",     "out2",     "out3",     "in_a",     "in_b",
    "in_c",   "mid_a",  "mid_b",         "mid_c",    "out_a1",   "out_a2",   "out_b1",   "out_b2",
    "out_c1", "out_c2", "link_failures", "set_mode", "set_out1", "set_out2", "set_out3", "tamper"};

// The length of the UTF-8 sequence at p as RFC 3629 has it (no overlong forms, no surrogates,
// nothing past U+10FFFF: what nlohmann-json's serializer takes as it is); 0 when it is none.
std::size_t Utf8Length(const unsigned char* p, const unsigned char* end) {
  const unsigned c = *p;
  std::size_t more = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the byte after the lead byte
  if (c >= 0xC2 && c <= 0xDF) {
    more = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    more = 2;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    more = 3;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - p) <= more) return 0;
  if (p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i <= more; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  return more + 1;
}

// A text as JSON, escaped as nlohmann-json escapes it: the quote, the backslash, \b \f \n \r
// \t, other control characters as \u00xx; UTF-8 kept. A text that is not UTF-8 (rare) is left
// to nlohmann-json's replacement, so that the bytes stay what it gives.
void AppendText(std::string_view text, std::string* out) {
  const std::size_t start = out->size();
  out->push_back('"');
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  const auto* plain = p;  // the start of the run of bytes copied as they are
  const auto flush = [&](const unsigned char* to) {
    out->append(reinterpret_cast<const char*>(plain), static_cast<std::size_t>(to - plain));
  };
  while (p < end) {
    const unsigned c = *p;
    if (c >= 0x80) {
      const std::size_t n = Utf8Length(p, end);
      if (n == 0) {
        // Not UTF-8 (rare): left to nlohmann-json's replacement, so that the bytes stay its.
        out->resize(start);
        *out += nlohmann::ordered_json(std::string(text))
                    .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        return;
      }
      p += n;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') {
      ++p;
      continue;
    }
    flush(p);
    switch (c) {
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\b': *out += "\\b"; break;
      case '\f': *out += "\\f"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\t': *out += "\\t"; break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char u[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out->append(u, sizeof u);
      }
    }
    plain = ++p;
  }
  flush(end);
  out->push_back('"');
}

template <class Integer>
void AppendInteger(Integer v, std::string* out) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  out->append(digits, end);
}

// A record's value: whole values as integers (2, not 2.0), others as nlohmann-json's dump
// writes a number (its own shortest form, which dump calls the same way), null for NaN and
// infinities, which JSON cannot hold.
void AppendValue(double v, std::string* out) {
  if (!std::isfinite(v)) {
    *out += "null";
  } else if (std::fabs(v) < 2147483648.0 && static_cast<double>(static_cast<std::int32_t>(v)) == v) {
    // Most values: small whole numbers, told apart without trunc (a call into libm here).
    AppendInteger(static_cast<std::int32_t>(v), out);
  } else if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) {
    AppendInteger(static_cast<std::int64_t>(v), out);
  } else {
    char digits[64];
    char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, v);
    out->append(digits, static_cast<std::size_t>(end - digits));
  }
}

void AppendBool(bool v, std::string* out) {
  *out += v ? "true" : "false";
}

}  // namespace

const char* ParamKey(int index) {
  return index >= 0 && index < 24 ? kParamKeys[index] : "";
}

std::optional<std::string> IsoLocalTime(double date_time, const LocalOffset& offset) {
  // Written as a negation so that NaN, for which each comparison is false, is turned away too.
  if (!(date_time > 1.0)) return std::nullopt;
  const auto wall = FromDateTime(date_time);
  if (!wall) return std::nullopt;
  // floor, not a cast: before 1970 a cast would round towards zero, to a later second.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(*wall);
  const auto minutes = offset ? offset(seconds) : std::nullopt;
  if (!minutes || *minutes <= -24 * 60 || *minutes >= 24 * 60) return std::nullopt;
  const auto day = std::chrono::floor<std::chrono::days>(seconds);
  const std::chrono::year_month_day ymd{day};
  const std::chrono::hh_mm_ss hms{*wall - day};
  // The sign is printed apart from the digits: -210 gives "-03:30", and -30 keeps its minus
  // although its hours are 0.
  const int off = std::abs(*minutes);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03d%c%02d:%02d",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()),
                static_cast<int>(hms.subseconds().count()), *minutes < 0 ? '-' : '+', off / 60,
                off % 60);
  return std::string(text);
}

// Red is the lowest byte: 0x00FFFF00 gives "#00FFFF". The top byte is ignored, and the buffer fits
// the seven characters and the terminator exactly.
std::string ColourText(std::uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return text;
}

void WriteState(const CabinetSnapshot& c, const LocalOffset& offset, std::string* out) {
  out->clear();
  *out += "{\"number\":";
  AppendInteger(c.number, out);
  *out += ",\"name\":";
  AppendText(c.name, out);
  *out += ",\"online\":";
  AppendBool(c.online, out);
  *out += ",\"mode_color\":";
  AppendText(ColourText(c.mode_color), out);
  *out += ",\"last_exchange\":";
  if (const auto last = IsoLocalTime(c.last_exchange, offset))
    AppendText(*last, out);
  else
    *out += "null";
  *out += ",\"requests\":";
  AppendInteger(c.requests, out);
  *out += ",\"replies\":";
  AppendInteger(c.replies, out);
  *out += ",\"parameters\":{";
  for (std::size_t i = 0; i < c.values.size(); ++i) {
    if (i > 0) out->push_back(',');
    out->push_back('"');
    *out += kParamKeys[i];
    *out += "\":{\"value\":";
    AppendValue(c.values[i], out);
    *out += ",\"alarm\":";
    AppendBool(c.alarms[i], out);
    *out += ",\"text\":";
    AppendText(c.texts[i], out);
    out->push_back('}');
  }
  *out += "}}";
}

std::string StateMessage(const CabinetSnapshot& cabinet, const LocalOffset& offset) {
  std::string out;
  WriteState(cabinet, offset, &out);
  return out;
}

const char* StatusMessage(bool online) {
  return online ? "online" : "offline";
}

}  // namespace toran::gateway::mqtt
