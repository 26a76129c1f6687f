/*
 * Answers management requests that arrive as JSON over MQTT. HandleRequest checks the topic,
 * parses the payload, picks a branch by the topic's last level and calls the matching function of
 * ManagementSource; Answer then wraps the data or the error text in one envelope. A topic that
 * does not fit leaves answer_topic unset, and nothing is to be published. Times leave as ISO 8601
 * in UTC through IsoUtc and come in through UtcMilliseconds. No state is kept between calls.
 */
#include "tools/gateway/mqtt/management.h"

#include <chrono>
#include <cstdio>

#include "tools/gateway/log_texts.h"
#include "tools/gateway/mqtt/printable.h"

namespace toran::gateway::mqtt {

namespace {

using Json = nlohmann::ordered_json;

std::string RequestPrefix(const Topics& topics) {
  // The gateway's status topic is <prefix>/gateway/<client id>/status.
  std::string head = topics.GatewayStatus();
  // Cuts the last word but keeps the slash before it: p/gateway/gw-1/status becomes
  // p/gateway/gw-1/, ready for "request/". It relies on the status topic ending in exactly that
  // word.
  head.resize(head.size() - std::string_view("status").size());
  return head + "request/";
}

// The same body goes under "data" or "error" depending on ok. Invalid UTF-8 in it is replaced, so
// dump does not throw over it.
std::string Answer(const std::optional<Json>& transaction, bool ok, Json body) {
  Json out = Json::object();
  if (transaction) out["transaction"] = *transaction;
  out["status"] = ok ? "ok" : "error";
  out[ok ? "data" : "error"] = std::move(body);
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A cabinet as a request names it: its id, a whole number an int holds; nothing for any other
// value (one past that range must not wrap onto another cabinet).
std::optional<int> CabinetId(const Json& v) {
  if (!v.is_number_integer()) return std::nullopt;
  // The parser stores non-negative integers as unsigned and negative ones as signed, hence two
  // range checks. Without this one, 4294967303 would wrap to cabinet 7. A 7.0 is a float and was
  // turned away above.
  if (v.is_number_unsigned())
    return v.get<std::uint64_t>() <= 2147483647u ? std::optional<int>(v.get<int>()) : std::nullopt;
  const auto n = v.get<std::int64_t>();
  if (n < -2147483648LL || n > 2147483647LL) return std::nullopt;
  return static_cast<int>(n);
}

std::string IsoUtc(std::int64_t ms) {
  using namespace std::chrono;
  const sys_time<milliseconds> t{milliseconds{ms}};
  // Floor, not truncation, keeps times before 1970 on the right day: -1 gives
  // 1969-12-31T23:59:59.999Z.
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss hms{t - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()),
                static_cast<int>(hms.subseconds().count()));
  return text;
}

}  // namespace

// The + matches exactly one topic level, the request's name.
std::string RequestFilter(const Topics& topics) {
  return RequestPrefix(topics) + "+";
}

Json EventJson(const journal::Event& e) {
  Json j = {{"id", e.id},
            {"time", IsoUtc(e.at_ms)},
            {"cabinet", e.cabinet},
            {"kind", journal::EventName(e.kind)},
            {"detail", e.detail},
            {"who", e.who},
            {"open", e.open}};
  // The two acknowledgement keys are left out, not set to null, while the event is unacknowledged.
  if (e.acknowledged_ms) {
    j["acknowledged"] = IsoUtc(*e.acknowledged_ms);
    j["acknowledged_by"] = e.acknowledged_by;
  }
  return j;
}

// Example: "2027-01-02T21:00:00.5+03:00" gives 500 ms and an offset of 180 minutes, hence
// 18:00:00.500 UTC. A text without a zone is refused, since its instant would be a guess.
std::optional<std::int64_t> UtcMilliseconds(const nlohmann::json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (!v.is_string()) return std::nullopt;
  const std::string& s = v.get_ref<const std::string&>();
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, consumed = 0;
  // %n is not counted among the six fields. The 19 refuses shortened fields: "2027-1-2T18:00:00"
  // ends after 17 characters.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &sec, &consumed) != 6 ||
      consumed != 19)
    return std::nullopt;
  using namespace std::chrono;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ok() refuses days that do not exist, such as 30 February; a leap second written as 60 is
  // refused too.
  if (!ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  std::string_view rest = std::string_view(s).substr(19);
  int ms = 0;
  if (rest.starts_with('.')) {
    // Index 0 is the dot, so digits is one more than the number of digits read. Digits past the
    // third are skipped, not rounded.
    std::size_t digits = 1;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
      if (digits <= 3) ms = ms * 10 + (rest[digits] - '0');
      ++digits;
    }
    if (digits == 1) return std::nullopt;
    // Pads a short fraction to milliseconds: ".5" leaves digits at 2 and ms at 5, and two rounds
    // make it 500.
    for (std::size_t k = digits; k <= 3; ++k) ms *= 10;
    rest.remove_prefix(digits);
  }
  int offset_minutes = 0;
  if (rest == "Z") {
  } else if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && rest[3] == ':') {
    int oh = 0, om = 0;
    if (std::sscanf(std::string(rest.substr(1)).c_str(), "%2d:%2d", &oh, &om) != 2 || oh > 23 ||
        om > 59)
      return std::nullopt;
    // The sign covers hours and minutes together: "-03:30" is -210.
    offset_minutes = (rest[0] == '-' ? -1 : 1) * (oh * 60 + om);
  } else {
    return std::nullopt;
  }
  const auto t = sys_days{ymd} + hours{h} + minutes{mi} + seconds{sec} + milliseconds{ms} -
                 minutes{offset_minutes};
  return duration_cast<milliseconds>(t.time_since_epoch()).count();
}

ManagementOutcome HandleRequest(const Topics& topics, const ManagementSource& source,
                                std::string_view topic, std::string_view payload) {
  ManagementOutcome out;
  const std::string prefix = RequestPrefix(topics);
  // An empty name, or one with a further level, is not a request and gets no answer.
  if (!topic.starts_with(prefix) || topic.size() == prefix.size()) return out;
  const std::string name(topic.substr(prefix.size()));
  if (name.find('/') != std::string::npos) return out;
  std::string head = prefix;
  head.resize(head.size() - std::string_view("request/").size());
  out.answer_topic = head + "response/" + name;

  // Declared outside the try so that the catch can still repeat it. Errors found before it is read
  // are answered without one.
  std::optional<Json> transaction;
  // Fills the answer and the log line together and returns a copy of out, so a branch can refuse
  // with a single return.
  const auto error = [&](std::string why) {
    out.answer = Answer(transaction, false, why);
    out.log = Say(LogText::kMqttRequestRefused, {Printable(name, 60), why});
    return out;
  };
  try {
    Json request = Json::object();
    // nlohmann-json's lexer takes a NUL as the end of input, so an object followed by a NUL and
    // other bytes would otherwise pass as complete.
    const bool has_nul = payload.find('\0') != std::string_view::npos;
    // An empty payload counts as {}, enough for requests without arguments. The false turns parse
    // exceptions off; bad JSON comes back as a discarded value.
    if (!payload.empty()) request = Json::parse(payload.begin(), payload.end(), nullptr, false);
    if (has_nul || request.is_discarded() || !request.is_object())
      return error("the request is no JSON object");
    // Read before the name is looked at, so that refusals from here on carry the transaction.
    if (const auto t = request.find("transaction"); t != request.end()) {
      if (!t->is_string() && !t->is_number_integer())
        return error("transaction: a string or an integer");
      transaction = *t;
    }
    Json data;
    if (name == "info") {
      data = source.info ? source.info() : Json::object();
    } else if (name == "health_check") {
      data = source.health ? source.health() : Json::object();
    } else if (name == "events") {
      if (!source.events) return error("the gateway keeps no journal (journal = none)");
      journal::EventQuery q;
      // Fields that are absent leave EventQuery's own defaults in place.
      if (const auto v = request.find("from"); v != request.end()) {
        const auto ms = UtcMilliseconds(*v);
        if (!ms) return error("from: UTC milliseconds or an ISO 8601 time with its zone");
        q.from_ms = *ms;
      }
      if (const auto v = request.find("to"); v != request.end()) {
        const auto ms = UtcMilliseconds(*v);
        if (!ms) return error("to: UTC milliseconds or an ISO 8601 time with its zone");
        q.to_ms = *ms;
      }
      if (const auto v = request.find("cabinets"); v != request.end()) {
        if (!v->is_array()) return error("cabinets: a list of numbers");
        for (const Json& n : *v) {
          const auto id = CabinetId(n);
          if (!id) return error("cabinets: a list of numbers");
          q.cabinets.push_back(*id);
        }
      }
      if (const auto v = request.find("open_only"); v != request.end()) {
        if (!v->is_boolean()) return error("open_only: true or false");
        q.open_only = v->get<bool>();
      }
      if (const auto v = request.find("limit"); v != request.end()) {
        // The unsigned test refuses negatives and floats such as 5.0 before the value is read as
        // an integer.
        if (!v->is_number_unsigned() || v->get<std::uint64_t>() < 1 ||
            v->get<std::uint64_t>() > 10000)
          return error("limit: 1 to 10000");
        q.limit = v->get<std::size_t>();
      }
      data = Json::array();
      for (const journal::Event& e : source.events(q)) data.push_back(EventJson(e));
    } else if (name == "reload") {
      if (!source.reload) return error("this gateway cannot read its site file again");
      // An empty text means the reload succeeded; anything else becomes the error as it stands.
      if (const std::string why = source.reload(); !why.empty()) return error(why);
      data = Json::object();
    } else if (name == "poll") {
      const auto n = request.find("number");
      if (n == request.end() || !n->is_number_integer()) return error("number: the cabinet's number");
      const auto id = CabinetId(*n);
      // A number no int holds gets the same answer as an unknown cabinet. The text is built from
      // the request's value because id may be empty here.
      if (!source.poll || !id || !source.poll(*id))
        return error("no cabinet " + std::to_string(n->get<std::int64_t>()) + " on this gateway");
      data = Json::object();
    } else {
      return error("unknown request \"" + Printable(name, 60) +
                   "\"; the requests are info, health_check, events, reload and poll");
    }
    out.answer = Answer(transaction, true, std::move(data));
    out.log = Say(LogText::kMqttRequestAnswered, {Printable(name, 60)});
    return out;
  } catch (const std::exception& e) {
    // Also catches what the source's functions throw, so a failure in one of them still gets an
    // answer.
    return error(std::string("the request could not be answered: ") + e.what());
  }
}

}  // namespace toran::gateway::mqtt
