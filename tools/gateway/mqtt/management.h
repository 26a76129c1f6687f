#pragma once
// The gateway's management requests on MQTT: a client publishes a JSON object on
//   <prefix>/gateway/<client id>/request/<name>
// and gets one answer on .../response/<name>, with the request's "transaction" repeated:
//   {"transaction": "t-1", "status": "ok", "data": ...}
//   {"transaction": "t-1", "status": "error", "error": "..."}
// The requests:
//   info          the version, the cabinets, the lines, the uptime and the configuration (its
//                 secrets blanked)
//   health_check  the broker, the cabinets online, the journal
//   events        {"from": ..., "to": ..., "cabinets": [1, 2], "open_only": true, "limit": 100}:
//                 the journal's events, from and to as UTC milliseconds or ISO 8601 times
//   reload        the site file read again, as SIGHUP does
//   poll          {"number": 7}: the cabinet polled now
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tools/gateway/journal/event_journal.h"
#include "tools/gateway/mqtt/topics.h"

namespace toran::gateway::mqtt {

// What the requests ask of the gateway; each on the loop thread.
struct ManagementSource {
  std::function<nlohmann::ordered_json()> info;
  std::function<nlohmann::ordered_json()> health;
  std::function<std::vector<journal::Event>(const journal::EventQuery&)> events;  // null: none
  std::function<std::string()> reload;  // empty: done; else why not
  std::function<bool(int number)> poll;  // false: no such cabinet
};

struct ManagementOutcome {
  std::optional<std::string> answer_topic;  // nothing: not a request of this gateway
  std::string answer;
  std::string log;
};

// The request filter, <prefix>/gateway/<client id>/request/+.
std::string RequestFilter(const Topics& topics);

// One event as the journal's rows and the event topic give it.
nlohmann::ordered_json EventJson(const journal::Event& event);

// Never throws: every message on a request topic gets one answer.
ManagementOutcome HandleRequest(const Topics& topics, const ManagementSource& source,
                                std::string_view topic, std::string_view payload);

// A time as UTC milliseconds: an integer as it stands, or an ISO 8601 text with a zone
// ("2027-01-02T18:00:00Z", "2027-01-02T21:00:00+03:00"); nothing for anything else.
std::optional<std::int64_t> UtcMilliseconds(const nlohmann::json& value);

}  // namespace toran::gateway::mqtt
