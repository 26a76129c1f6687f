#include "tools/gateway/mqtt/messages.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "host_interface/date_time.h"

namespace toran::gateway::mqtt {

namespace {

constexpr const char* kParamKeys[24] = {
    "time",   "fault",  "mode",          "out1",     "out2",     "out3",     "in_a",     "in_b",
    "in_c",   "mid_a",  "mid_b",         "mid_c",    "out_a1",   "out_a2",   "out_b1",   "out_b2",
    "out_c1", "out_c2", "link_failures", "set_mode", "set_out1", "set_out2", "set_out3", "tamper"};

// A record's value: whole values as integers (2, not 2.0), others as they are, null for NaN
// and infinities, which JSON cannot hold.
nlohmann::ordered_json Value(double v) {
  if (!std::isfinite(v)) return nullptr;
  if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) return static_cast<std::int64_t>(v);
  return v;
}

}  // namespace

const char* ParamKey(int index) {
  return index >= 0 && index < 24 ? kParamKeys[index] : "";
}

std::optional<std::string> IsoLocalTime(double date_time, const LocalOffset& offset) {
  if (!(date_time > 1.0)) return std::nullopt;
  const auto wall = FromDateTime(date_time);
  if (!wall) return std::nullopt;
  const auto seconds = std::chrono::floor<std::chrono::seconds>(*wall);
  const auto minutes = offset ? offset(seconds) : std::nullopt;
  if (!minutes || *minutes <= -24 * 60 || *minutes >= 24 * 60) return std::nullopt;
  const auto day = std::chrono::floor<std::chrono::days>(seconds);
  const std::chrono::year_month_day ymd{day};
  const std::chrono::hh_mm_ss hms{*wall - day};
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

std::string ColourText(std::uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return text;
}

std::string StateMessage(const CabinetSnapshot& c, const LocalOffset& offset) {
  nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < c.values.size(); ++i) {
    parameters[kParamKeys[i]] = {
        {"value", Value(c.values[i])}, {"alarm", c.alarms[i]}, {"text", c.texts[i]}};
  }
  nlohmann::ordered_json state = {{"number", c.number},
                                  {"name", c.name},
                                  {"online", c.online},
                                  {"mode_color", ColourText(c.mode_color)}};
  const auto last = IsoLocalTime(c.last_exchange, offset);
  state["last_exchange"] = last ? nlohmann::ordered_json(*last) : nlohmann::ordered_json(nullptr);
  state["requests"] = c.requests;
  state["replies"] = c.replies;
  state["parameters"] = std::move(parameters);
  // A text that is not UTF-8 gets U+FFFD where it breaks, never an exception.
  return state.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

const char* StatusMessage(bool online) {
  return online ? "online" : "offline";
}

}  // namespace toran::gateway::mqtt
