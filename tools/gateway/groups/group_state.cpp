/*
 * Turns the facts of a group's members into counts, and those counts or the members' answers to a
 * command into one-line JSON. Keys keep the order they are set in, because Json is the ordered
 * variant.
 */
#include "tools/gateway/groups/group_state.h"

#include <nlohmann/json.hpp>

namespace toran::gateway::groups {

using Json = nlohmann::ordered_json;

GroupState Summarize(const std::string& name, const std::vector<MemberFacts>& members) {
  GroupState out;
  out.name = name;
  for (const MemberFacts& m : members) {
    out.members.push_back(m.number);
    out.online += m.online ? 1 : 0;
    out.faults += m.fault ? 1 : 0;
    // Index k is output k + 1. Members on/off, on/on, off/off for outputs 1 and 2 give the counts
    // 2 and 1.
    for (std::size_t k = 0; k < 3; ++k) {
      out.commanded_on[k] += m.commanded[k] ? 1 : 0;
      out.reported_on[k] += m.reported[k] ? 1 : 0;
    }
  }
  return out;
}

std::string GroupStateMessage(const GroupState& s) {
  const Json j = {{"name", s.name},
                  {"members", s.members},
                  {"count", s.members.size()},
                  {"online", s.online},
                  {"faults", s.faults},
                  {"outputs", {{"commanded_on", s.commanded_on}, {"reported_on", s.reported_on}}}};
  // With the replace handler, invalid UTF-8 becomes a replacement character; the default handler
  // would throw.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string GroupAnswerMessage(const std::string& group, const std::string* id_json,
                               const std::vector<MemberResult>& results) {
  Json j = Json::object();
  // The id arrives as JSON text, so parsing it keeps a number a number and a string from being
  // quoted twice. A null pointer leaves the key out.
  if (id_json) j["id"] = Json::parse(*id_json, nullptr, false);
  j["group"] = group;
  Json list = Json::array();
  for (const MemberResult& r : results) {
    Json one = {{"number", r.number}, {"result", r.taken ? "taken" : "refused"}};
    if (!r.taken) {
      one["reason"] = r.reason;
      one["detail"] = r.detail;
    }
    list.push_back(std::move(one));
  }
  j["results"] = std::move(list);
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace toran::gateway::groups
