// The state the gateway publishes: read back as JSON, every parameter with its value, alarm and
// text; the last exchange as ISO 8601 with the zone's offset; what JSON cannot hold made safe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "host_interface/date_time.h"
#include "tools/gateway/mqtt/messages.h"

namespace {

using namespace toran::gateway::mqtt;
using toran::gateway::CabinetSnapshot;
using Json = nlohmann::json;

// A zone with the same offset at every moment, so the expected texts do not depend on the zone of
// the machine that runs the test.
LocalOffset Fixed(int minutes) {
  return [minutes](std::chrono::sys_seconds) { return std::optional<int>(minutes); };
}

// 15 June 2025 12:00:03.250 as the host holds it.
double June15(double seconds_after_noon = 3.25) {
  using namespace std::chrono;
  // The host's time counts in days: midnight of the date, plus 0.5 for noon, plus the seconds as a
  // fraction of 86400. The default 3.25 gives 12:00:03.250.
  return toran::ToDateTime(sys_days{year{2025} / June / 15}) + 0.5 + seconds_after_noon / 86400.0;
}

TEST(MqttMessages, TheLastExchangeIsLocalTimeWithItsOffset) {
  struct Row {
    const char* name;
    double value;
    LocalOffset offset;
    const char* text;  // nullptr: null
  } rows[] = {
      {"Moscow", June15(), Fixed(180), "2025-06-15T12:00:03.250+03:00"},
      {"UTC", June15(), Fixed(0), "2025-06-15T12:00:03.250+00:00"},
      {"west, half hours", June15(), Fixed(-(9 * 60 + 30)), "2025-06-15T12:00:03.250-09:30"},
      {"a millisecond rounds", June15(59.9996), Fixed(180), "2025-06-15T12:01:00.000+03:00"},
      {"the host's 'at once'", 0.0, Fixed(180), nullptr},
      {"the host's 'repoll'", 1.0, Fixed(180), nullptr},
      {"negative", -5.0, Fixed(180), nullptr},
      {"NaN", std::nan(""), Fixed(180), nullptr},
      {"infinity", std::numeric_limits<double>::infinity(), Fixed(180), nullptr},
      {"past 9999", 3000000.0, Fixed(180), nullptr},
      {"an offset unknown", June15(), [](std::chrono::sys_seconds) { return std::optional<int>(); },
       nullptr},
      {"a day or more off", June15(), Fixed(24 * 60), nullptr},
      {"no offset function", June15(), nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto text = IsoLocalTime(row.value, row.offset);
    if (!row.text) {
      EXPECT_FALSE(text.has_value()) << *text;
    } else {
      // Must stop here on failure, since the next line reads the text.
      ASSERT_TRUE(text.has_value());
      EXPECT_EQ(*text, row.text);
    }
  }
}

// A zone with summer time has different offsets over the year, so the function must be asked about
// the exchange's date and not about the present.
TEST(MqttMessages, TheOffsetIsAskedForTheExchangesOwnMoment) {
  std::chrono::sys_seconds asked{};
  IsoLocalTime(June15(), [&](std::chrono::sys_seconds t) {
    asked = t;
    return std::optional<int>(0);
  });
  using namespace std::chrono;
  // The moment asked for is the local clock time in whole seconds: 12:00:03.250 is passed on as
  // 12:00:03.
  EXPECT_EQ(asked, sys_days{year{2025} / June / 15} + 12h + 3s);
}

// A snapshot in which the parameters differ in kind: whole, fractional, minus one and not finite.
// The tests below start from it and change only what they are about.
CabinetSnapshot Cabinet() {
  CabinetSnapshot c;
  c.number = -3;
  c.name = "Парк Победы";
  c.unit = 4;
  c.values.fill(0.0);
  c.alarms.fill(false);
  for (int i = 0; i < 24; ++i) c.texts[i] = "текст " + std::to_string(i);
  c.values[0] = June15();
  c.values[2] = 2.0;   // piMode
  c.values[3] = 1.0;   // piOut1
  c.values[18] = 2.5;  // piLinkFailures, not whole
  c.values[1] = std::nan("");
  c.values[19] = -1.0;  // "no value"
  c.values[23] = std::numeric_limits<double>::infinity();
  c.alarms[3] = true;
  // The low byte is red, so 0x00FFFF00 has blue FF, green FF and red 00, which is written as
  // "#00FFFF".
  c.mode_color = 0x00FFFF00;  // 0x00BBGGRR: cyan
  c.online = true;
  c.last_exchange = June15();
  c.requests = 41;
  c.replies = 40;
  return c;
}

TEST(MqttMessages, TheStateHoldsEveryParameterAndTheLink) {
  const Json state = Json::parse(StateMessage(Cabinet(), Fixed(180)));
  EXPECT_EQ(state["number"], -3);
  EXPECT_EQ(state["name"], "Парк Победы");
  EXPECT_EQ(state["online"], true);
  EXPECT_EQ(state["mode_color"], "#00FFFF");
  EXPECT_EQ(state["last_exchange"], "2025-06-15T12:00:03.250+03:00");
  EXPECT_EQ(state["requests"], 41);
  EXPECT_EQ(state["replies"], 40);
  const Json& p = state["parameters"];
  // Together with the contains check in the loop, the size shows that the 24 keys differ from one
  // another and that no other key is present.
  ASSERT_EQ(p.size(), 24u);
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(ParamKey(i));
    ASSERT_TRUE(p.contains(ParamKey(i)));
    EXPECT_EQ(p[ParamKey(i)]["text"], "текст " + std::to_string(i));
    EXPECT_EQ(p[ParamKey(i)]["alarm"], i == 3);
  }
  // The type is checked apart from the value, because 2 and 2.0 compare equal in JSON. A whole
  // number must be written without a fraction.
  EXPECT_TRUE(p["mode"]["value"].is_number_integer());
  EXPECT_EQ(p["mode"]["value"], 2);
  EXPECT_EQ(p["out1"]["value"], 1);
  EXPECT_EQ(p["link_failures"]["value"], 2.5);
  // Minus one is passed on as a number; only values that are not finite become null.
  EXPECT_EQ(p["set_mode"]["value"], -1);
  EXPECT_TRUE(p["fault"]["value"].is_null());
  EXPECT_TRUE(p["tamper"]["value"].is_null());
  EXPECT_DOUBLE_EQ(p["time"]["value"].get<double>(), June15());
  // An index outside 0 to 23 gives an empty string and not a null pointer, from which a
  // std::string could not be built.
  EXPECT_EQ(std::string(ParamKey(24)), "");
  EXPECT_EQ(std::string(ParamKey(-1)), "");
}

TEST(MqttMessages, WhatJsonCannotHoldIsMadeSafe) {
  CabinetSnapshot c = Cabinet();
  // Neither byte can occur in UTF-8, so each is replaced by its own U+FFFD, the bytes EF BF BD.
  c.name = "bad \xFF\xFE bytes";
  // The length is given because the literal would otherwise end at the NUL. JSON can hold a NUL as
  // an escape, so this text must come back unchanged.
  c.texts[5] = std::string("a\0b", 3);
  c.last_exchange = 0.0;
  std::string text;
  ASSERT_NO_THROW(text = StateMessage(c, Fixed(0)));
  const Json state = Json::parse(text);
  EXPECT_EQ(state["name"], "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");
  EXPECT_EQ(state["parameters"]["out3"]["text"], std::string("a\0b", 3));
  EXPECT_TRUE(state["last_exchange"].is_null());
}

// The state as nlohmann-json builds and dumps it: the bytes the writer must give, so that a
// subscriber sees the same messages as before the writer wrote them itself.
std::string ByTheJsonLibrary(const CabinetSnapshot& c, const LocalOffset& offset) {
  using Ordered = nlohmann::ordered_json;
  // Whole numbers below 2^53 in size go out as integers: 2.0 as 2 and -0.0 as 0. 2^53 itself stays
  // a double. The checks come before the cast, which is undefined for NaN, infinity and values
  // outside int64.
  const auto value = [](double v) -> Ordered {
    if (!std::isfinite(v)) return nullptr;
    if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0)
      return static_cast<std::int64_t>(v);
    return v;
  };
  Ordered parameters = Ordered::object();
  for (int i = 0; i < 24; ++i)
    parameters[ParamKey(i)] = {
        {"value", value(c.values[i])}, {"alarm", c.alarms[i]}, {"text", c.texts[i]}};
  // The comparison is by bytes, so the order in which members are added here is part of what the
  // writer must keep.
  Ordered state = {{"number", c.number},
                   {"name", c.name},
                   {"online", c.online},
                   {"mode_color", ColourText(c.mode_color)}};
  const auto last = IsoLocalTime(c.last_exchange, offset);
  state["last_exchange"] = last ? Ordered(*last) : Ordered(nullptr);
  state["requests"] = c.requests;
  state["replies"] = c.replies;
  state["parameters"] = std::move(parameters);
  // No indent gives the compact form, false leaves UTF-8 unescaped, and the handler replaces
  // broken bytes where the default one would throw.
  return state.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

// Texts and values at the edges of what JSON holds: every escape, UTF-8 of every length, the
// broken kinds of UTF-8 (which nlohmann-json replaces), numbers whole and not, huge and tiny.
TEST(MqttMessages, TheWriterGivesTheJsonLibrarysBytes) {
  const std::string texts[] = {
      "",
      "plain",
      "Нет связи!",
      "quote \" backslash \\ slash /",
      "\b\f\n\r\t",
      std::string("nul \0 x01 \x01 x1f \x1f x7f \x7f", 23),
      "€ 😀 \xF4\x8F\xBF\xBF",
      "overlong \xC0\x80 \xE0\x80\x80",
      "surrogate \xED\xA0\x80",
      "past U+10FFFF \xF4\x90\x80\x80 \xF5\x80",
      "cut short \xE2\x82",
      "\xD0",
      "lone continuation \x80\xBF",
  };
  // The two large whole values lie on either side of the integer limit: -9007199254740991 is
  // written as an integer, 9007199254740992 as a double. 4.9e-324 is the smallest double above
  // zero.
  const double values[] = {0.0, -0.0, 1.0, -1.0, 2.5, 0.1, 1e-7, 1e300, -1e300, 123456789.125,
                           9007199254740992.0, -9007199254740991.0, 4.9e-324, June15(),
                           std::nan(""), -std::numeric_limits<double>::infinity()};
  int row = 0;
  // Kept across all rows on purpose of the check: WriteState gets a string that still holds the
  // previous state, and anything left of it would show as a difference.
  std::string written;
  for (const std::string& text : texts) {
    for (double v : values) {
      SCOPED_TRACE(::testing::Message() << "text " << row << ", value " << v);
      CabinetSnapshot c = Cabinet();
      c.name = text;
      c.texts[row % 24] = text;
      // Doubling the text puts its end before its start, so a sequence cut short is also met in
      // the middle of a string. The offsets 5 and 7 keep these changes off the entry at row % 24.
      c.texts[(row + 7) % 24] = text + text;
      c.values[row % 24] = v;
      c.values[(row + 5) % 24] = -v;
      c.alarms[row % 24] = !c.alarms[row % 24];
      c.online = row % 2 == 0;
      // Every third row has no last exchange, so both the null and the text form are compared.
      c.last_exchange = row % 3 == 0 ? 0.0 : June15();
      c.requests = row * 1000003;
      c.replies = -row;
      WriteState(c, Fixed(180), &written);
      ASSERT_EQ(written, ByTheJsonLibrary(c, Fixed(180)));
      EXPECT_EQ(StateMessage(c, Fixed(180)), written);
    }
    ++row;
  }
}

TEST(MqttMessages, ColoursAndStatus) {
  EXPECT_EQ(ColourText(0x000000FF), "#FF0000");
  EXPECT_EQ(ColourText(0x0000FF00), "#00FF00");
  EXPECT_EQ(ColourText(0x00FF0000), "#0000FF");
  // The top byte is ignored: of 0xFF123456 the red is 56, the green 34 and the blue 12.
  EXPECT_EQ(ColourText(0xFF123456), "#563412");
  EXPECT_EQ(std::string(StatusMessage(true)), "online");
  EXPECT_EQ(std::string(StatusMessage(false)), "offline");
}

}  // namespace
