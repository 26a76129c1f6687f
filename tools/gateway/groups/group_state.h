#pragma once
// A group of cabinets (a feeder, a district) as one: its members, how many are online and how
// many have a fault, and its outputs as commanded and as reported, counted over the members.
#include <array>
#include <string>
#include <vector>

namespace toran::gateway::groups {

// What of one member the group's state counts.
struct MemberFacts {
  int number = 0;
  bool online = false;
  bool fault = false;
  std::array<bool, 3> commanded{}, reported{};  // outputs 1 to 3 on
  bool operator==(const MemberFacts&) const = default;
};

struct GroupState {
  std::string name;
  std::vector<int> members;  // in the site file's order
  int online = 0, faults = 0;
  std::array<int, 3> commanded_on{}, reported_on{};  // members with the output on
  bool operator==(const GroupState&) const = default;
};

GroupState Summarize(const std::string& name, const std::vector<MemberFacts>& members);

// {"name": "north", "members": [1, 2], "count": 2, "online": 1, "faults": 0,
//  "outputs": {"commanded_on": [2, 0, 1], "reported_on": [1, 0, 1]}}
std::string GroupStateMessage(const GroupState& state);

// One member's answer to a group command, and the group's one answer with all of them:
// {"id": "g-1", "group": "north", "results": [{"number": 1, "result": "taken"},
//  {"number": 2, "result": "refused", "reason": "read_only", "detail": "..."}]}
struct MemberResult {
  int number = 0;
  bool taken = false;
  std::string reason, detail;  // when refused
};
std::string GroupAnswerMessage(const std::string& group, const std::string* id_json,
                               const std::vector<MemberResult>& results);

}  // namespace toran::gateway::groups
