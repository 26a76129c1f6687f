// A group of cabinets as one: its counts over the members, and its one answer to a command
// with every member's result.
#include "tools/gateway/groups/group_state.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using namespace toran::gateway::groups;

// Each count is a separate tally over the members. Number 1 is offline, yet its commanded outputs
// count, and number 8 is online and in fault, so it counts in both tallies.
TEST(GroupState, CountsOverTheMembers) {
  const std::vector<MemberFacts> members = {
      {.number = 3, .online = true, .fault = false, .commanded = {true, false, true},
       .reported = {true, false, false}},
      {.number = 1, .online = false, .fault = true, .commanded = {true, true, true}},
      {.number = 8, .online = true, .fault = true, .commanded = {false, false, true},
       .reported = {false, false, true}},
  };
  const GroupState s = Summarize("north", members);
  EXPECT_EQ(s.members, (std::vector<int>{3, 1, 8}));  // in the site file's order
  EXPECT_EQ(s.online, 2);
  EXPECT_EQ(s.faults, 2);
  // Output by output: the first is commanded on by 3 and 1, the second by 1 alone, the third by
  // all three. Number 1 gives no reported states, so it adds nothing to the reported counts below.
  EXPECT_EQ(s.commanded_on, (std::array<int, 3>{2, 1, 3}));
  EXPECT_EQ(s.reported_on, (std::array<int, 3>{1, 0, 1}));
  // Both sides are parsed, so key order and spacing don't matter, while the order inside the
  // arrays does.
  EXPECT_EQ(nlohmann::json::parse(GroupStateMessage(s)),
            nlohmann::json::parse(R"({"name": "north", "members": [3, 1, 8], "count": 3,
              "online": 2, "faults": 2,
              "outputs": {"commanded_on": [2, 1, 3], "reported_on": [1, 0, 1]}})"));
  EXPECT_EQ(Summarize("empty", {}).members.size(), 0u);
}

TEST(GroupState, OneAnswerWithEveryMember) {
  // The id is passed as JSON text with its own quotes and comes back in the answer as the string
  // g-1.
  const std::string id = "\"g-1\"";
  const auto answer = nlohmann::json::parse(GroupAnswerMessage(
      "north", &id, {{1, true, "", ""}, {2, false, "out_of_range", "mode 7 is not 0 to 3"}}));
  EXPECT_EQ(answer, nlohmann::json::parse(R"({"id": "g-1", "group": "north", "results": [
      {"number": 1, "result": "taken"},
      {"number": 2, "result": "refused", "reason": "out_of_range",
       "detail": "mode 7 is not 0 to 3"}]})"));
  // A null id leaves the key out altogether, and an empty member list is accepted.
  EXPECT_FALSE(nlohmann::json::parse(GroupAnswerMessage("north", nullptr, {})).contains("id"));
}

}  // namespace
