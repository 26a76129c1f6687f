// The management requests: each one answered once on its response topic with the transaction
// repeated, its mistakes answered as errors, and a message on any other topic left alone.
#include "tools/gateway/mqtt/management.h"

#include <gtest/gtest.h>

namespace {

using namespace toran::gateway::mqtt;
using Json = nlohmann::json;

// The source's callbacks answer from fixed data, and the two that take an argument also record it
// in asked_ or polled_. A test can then check both the answer and what the handler made of the
// payload.
class ManagementTest : public ::testing::Test {
 protected:
  ManagementTest() {
    source_.info = [] { return nlohmann::ordered_json{{"version", "1.4.0"}}; };
    source_.health = [] { return nlohmann::ordered_json{{"broker", "connected"}}; };
    source_.events = [this](const toran::gateway::journal::EventQuery& q) {
      asked_ = q;
      toran::gateway::journal::Event e;
      e.id = 4;
      e.at_ms = 1798833600000;  // 2027-01-01T20:00:00Z
      e.cabinet = 7;
      e.kind = toran::gateway::journal::EventKind::kDoorOpened;
      e.open = true;
      return std::vector<toran::gateway::journal::Event>{e};
    };
    // The returned text stands for a refused reload: the row "a reload refused" expects part of it
    // back as the error.
    source_.reload = [] { return std::string("site.conf:4: unknown key \"lisen\""); };
    // Only cabinet 7 exists here, so a poll of 8 must come back as "no cabinet 8".
    source_.poll = [this](int n) {
      polled_ = n;
      return n == 7;
    };
  }
  // Checks on every call what holds for good and bad requests alike: the answer goes to the
  // response topic of the same name, and something is logged. An answer that is not JSON makes the
  // parse throw, which fails the test.
  Json Ask(const std::string& name, const std::string& payload) {
    const ManagementOutcome out =
        HandleRequest(topics_, source_, "t/gateway/gw/request/" + name, payload);
    EXPECT_EQ(out.answer_topic, "t/gateway/gw/response/" + name);
    EXPECT_FALSE(out.log.empty());
    return Json::parse(out.answer);
  }
  Topics topics_{"t", "gw"};
  ManagementSource source_;
  toran::gateway::journal::EventQuery asked_;
  int polled_ = 0;
};

TEST_F(ManagementTest, EachRequestIsAnsweredWithItsTransaction) {
  // The whole object is compared, so a missing or an extra member fails too.
  EXPECT_EQ(Ask("info", R"({"transaction": "t-1"})"),
            Json::parse(R"({"transaction": "t-1", "status": "ok", "data": {"version": "1.4.0"}})"));
  // An empty payload counts as a request without parameters, while the broken "{" in the next test
  // is an error.
  EXPECT_EQ(Ask("health_check", "")["data"]["broker"], "connected");
  // The transaction is a number here and a string above, and both come back unchanged. The start
  // has a zone: 21:00 at +03:00 is 18:00 UTC, or 1798826400000. The end is given directly in
  // milliseconds.
  const Json events = Ask("events", R"({"transaction": 9, "from": "2027-01-01T21:00:00+03:00",
                                      "to": 1798900000000, "cabinets": [7, 8], "open_only": true,
                                      "limit": 5})");
  EXPECT_EQ(events["transaction"], 9);
  EXPECT_EQ(asked_.from_ms, 1798826400000);
  EXPECT_EQ(asked_.to_ms, 1798900000000);
  EXPECT_EQ(asked_.cabinets, (std::vector<int>{7, 8}));
  EXPECT_TRUE(asked_.open_only);
  EXPECT_EQ(asked_.limit, 5u);
  EXPECT_EQ(events["data"], Json::parse(R"([{"id": 4, "time": "2027-01-01T20:00:00.000Z",
      "cabinet": 7, "kind": "door_opened", "detail": "", "who": "", "open": true}])"));
  EXPECT_EQ(Ask("poll", R"({"number": 7})")["status"], "ok");
  EXPECT_EQ(polled_, 7);
}

TEST_F(ManagementTest, MistakesAreAnsweredAsErrors) {
  const struct {
    const char* name;
    std::string request, payload, error;
  } rows[] = {
      {"unknown request", "reboot", "{}", "unknown request \"reboot\""},
      {"no JSON", "info", "{", "no JSON object"},
      {"a NUL", "info", std::string("{}\0x", 4), "no JSON object"},
      {"a bad transaction", "info", R"({"transaction": [1]})", "transaction"},
      {"a bad time", "events", R"({"from": "yesterday"})", "from:"},
      {"a time without its zone", "events", R"({"from": "2027-01-01T20:00:00"})", "from:"},
      {"cabinets not numbers", "events", R"({"cabinets": ["7"]})", "cabinets"},
      {"a limit too large", "events", R"({"limit": 100000})", "limit"},
      {"no such cabinet", "poll", R"({"number": 8})", "no cabinet 8"},
      // Past what an id holds: no other cabinet by a wrapped value (2^32 + 7 is not 7).
      {"a number past the ids", "poll", R"({"number": 4294967303})", "no cabinet 4294967303"},
      {"cabinets past the ids", "events", R"({"cabinets": [4294967303]})", "cabinets"},
      {"no number", "poll", "{}", "number"},
      {"a reload refused", "reload", "{}", "unknown key"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Json answer = Ask(row.request, row.payload);
    EXPECT_EQ(answer["status"], "error");
    EXPECT_NE(answer["error"].get<std::string>().find(row.error), std::string::npos) << answer;
  }
  // With no callback to ask, the request must still be answered, as an error.
  source_.events = nullptr;
  EXPECT_EQ(Ask("events", "{}")["status"], "error");
}

TEST_F(ManagementTest, OtherTopicsAreNotRequests) {
  // In turn: another gateway's id, an empty request name, a name of two levels, a cabinet's
  // command topic, and another prefix.
  for (const char* topic : {"t/gateway/other/request/info", "t/gateway/gw/request/",
                            "t/gateway/gw/request/a/b", "t/7/set", "u/gateway/gw/request/info"})
    EXPECT_FALSE(HandleRequest(topics_, source_, topic, "{}").answer_topic) << topic;
  EXPECT_EQ(RequestFilter(topics_), "t/gateway/gw/request/+");
}

}  // namespace
