// A message of the command subscription, from topic and payload to the cabinet and the
// answer: exactly one answer for each command, none for what is not a command of this
// gateway, a redelivered command neither taken nor answered twice, and nothing sent to a
// cabinet for a refused command.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mqtt_fake_site.h"
#include "tools/gateway/mqtt/command_handler.h"

namespace {

using namespace toran::gateway;
using namespace toran::gateway::mqtt;
using toran::gateway::mqtt::testing::FakeSite;
using Json = nlohmann::json;
using Clock = RecentIds::Clock;

// Each row gets a fresh site and handler, so no command or refusal of one row can colour the next.
// None of the payloads carries an id, which leaves redelivery out of this table.
TEST(MqttCommandHandler, EachMessageGetsItsOneAnswerAndOnlyATakenOneReachesTheCabinet) {
  struct Row {
    const char* name;
    const char* topic;
    const char* payload;
    bool retained;
    bool read_only;
    // What the fake's Command returns. It records the call first and refuses afterwards, so these
    // rows show the handler turning the site's own refusal into an answer.
    CommandRefusal site_says;
    const char* answer_topic;  // nullptr: no answer
    const char* result;        // "taken" or the refusal's reason
    // Whether the site's Command was called, not whether the command was taken: the two rows where
    // the site itself refuses expect true here together with a refusal.
    bool reaches_cabinet;
  } rows[] = {
      {"taken", "toran/n/7/set", R"({"mode": 2, "outputs": [1, 0, 1]})", false, false,
       CommandRefusal::kNone, "toran/n/7/set/result", "taken", true},
      {"negative number", "toran/n/-4/set", R"({"mode": 1})", false, false, CommandRefusal::kNone,
       "toran/n/-4/set/result", "taken", true},
      {"bad JSON", "toran/n/7/set", "{mode: 2}", false, false, CommandRefusal::kNone,
       "toran/n/7/set/result", "bad_json", false},
      {"unknown field", "toran/n/7/set", R"({"speed": 2})", false, false, CommandRefusal::kNone,
       "toran/n/7/set/result", "unknown_field", false},
      {"out of range", "toran/n/7/set", R"({"mode": 9})", false, false, CommandRefusal::kNone,
       "toran/n/7/set/result", "out_of_range", false},
      {"read-only gateway", "toran/n/7/set", R"({"mode": 2})", false, true, CommandRefusal::kNone,
       "toran/n/7/set/result", "read_only", false},
      {"unknown cabinet", "toran/n/8/set", R"({"mode": 2})", false, false, CommandRefusal::kNone,
       "toran/n/8/set/result", "unknown_cabinet", false},
      {"unknown cabinet before bad JSON", "toran/n/8/set", "garbage", false, false,
       CommandRefusal::kNone, "toran/n/8/set/result", "unknown_cabinet", false},
      {"not a number", "toran/n/seven/set", R"({"mode": 2})", false, false, CommandRefusal::kNone,
       "toran/n/seven/set/result", "unknown_cabinet", false},
      {"leading zero", "toran/n/07/set", R"({"mode": 2})", false, false, CommandRefusal::kNone,
       "toran/n/07/set/result", "unknown_cabinet", false},
      {"the site refuses a range", "toran/n/7/set", R"({"mode": 2})", false, false,
       CommandRefusal::kOutOfRange, "toran/n/7/set/result", "out_of_range", true},
      {"the site is read-only", "toran/n/7/set", R"({"mode": 2})", false, false,
       CommandRefusal::kReadOnly, "toran/n/7/set/result", "read_only", true},
      {"retained", "toran/n/7/set", R"({"mode": 2})", true, false, CommandRefusal::kNone, nullptr,
       "", false},
      {"empty: a retained command cleared", "toran/n/7/set", "", false, false,
       CommandRefusal::kNone, nullptr, "", false},
      {"another prefix", "toran/s/7/set", R"({"mode": 2})", false, false, CommandRefusal::kNone,
       nullptr, "", false},
      {"a deeper topic", "toran/n/x/7/set", R"({"mode": 2})", false, false, CommandRefusal::kNone,
       nullptr, "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Cabinets 7 and -4 exist and 8 does not. The topic's number must also be written the plain
    // way: 07 is refused as unknown although 7 is there.
    FakeSite site({7, -4});
    // The fake only reports this flag and its Command ignores it. The read-only row therefore
    // passes only if the handler asks read_only() itself and refuses before calling Command.
    site.read_only_flag = row.read_only;
    site.refusal = row.site_says;
    CommandHandler handler(Topics("toran/n", "gw"), site);
    const CommandOutcome out = handler.Handle(row.topic, row.payload, row.retained, Clock::now());
    // A log line is owed for every message, the unanswered ones included, so these checks stand
    // before the branch on the answer.
    EXPECT_FALSE(out.log.empty());
    EXPECT_EQ(out.log.find('\n'), std::string::npos);
    EXPECT_EQ(site.commands.size(), row.reaches_cabinet ? 1u : 0u);
    if (!row.answer_topic) {
      EXPECT_FALSE(out.answer_topic.has_value());
      continue;
    }
    // ASSERT leaves the test here, since the next line dereferences the optional.
    ASSERT_TRUE(out.answer_topic.has_value());
    EXPECT_EQ(*out.answer_topic, row.answer_topic);
    const Json answer = Json::parse(out.answer);
    if (std::string(row.result) == "taken") {
      EXPECT_EQ(answer["result"], "taken");
      EXPECT_FALSE(answer.contains("reason"));
    } else {
      EXPECT_EQ(answer["result"], "refused");
      EXPECT_EQ(answer["reason"], row.result);
      EXPECT_FALSE(answer["detail"].get<std::string>().empty());
    }
  }
}

TEST(MqttCommandHandler, TheCommandReachesTheCabinetAsGiven) {
  FakeSite site({7});
  CommandHandler handler(Topics("t", "gw"), site);
  handler.Handle("t/7/set", R"({"outputs": [0, 1, 1]})", false, Clock::now());
  ASSERT_EQ(site.commands.size(), 1u);
  EXPECT_EQ(site.commands[0].first, 7);
  // A field that was not given stays unset instead of becoming 0, so the site can tell it from a
  // command for mode 0.
  EXPECT_FALSE(site.commands[0].second.mode.has_value());
  EXPECT_EQ(site.commands[0].second.outputs, (std::array<int, 3>{0, 1, 1}));
}

// A dashboard's switch commands one output: the others stay as they are commanded now.
TEST(MqttCommandHandler, OneOutputAloneKeepsTheOthersAsCommanded) {
  // The fake writes taken outputs into its snapshot, where they count as commanded for the next
  // message. From 1 0 1, output2 set to 1 gives 1 1 1; then output1 set to 0 gives 0 1 1, which
  // holds only if the second command was kept too.
  FakeSite site({7});
  CommandHandler handler(Topics("t", "gw"), site);
  handler.Handle("t/7/set", R"({"outputs": [1, 0, 1]})", false, Clock::now());
  handler.Handle("t/7/set", R"({"output2": 1})", false, Clock::now());
  handler.Handle("t/7/set", R"({"output1": 0})", false, Clock::now());
  ASSERT_EQ(site.commands.size(), 3u);
  EXPECT_EQ(site.commands[1].second.outputs, (std::array<int, 3>{1, 1, 1}));
  EXPECT_EQ(site.commands[2].second.outputs, (std::array<int, 3>{0, 1, 1}));
}

// QoS 1 is at least once: the same command id again is a redelivery, for that cabinet, for ten
// minutes; a refused command's redelivery is not answered again either.
TEST(MqttCommandHandler, ARedeliveredCommandIsNeitherTakenNorAnsweredTwice) {
  FakeSite site({1, 2});
  CommandHandler handler(Topics("t", "gw"), site);
  // Time is passed in, so the test never waits: the calls share this one instant until the last,
  // which adds exactly ten minutes. The id is already new at that boundary, not only past it.
  const auto t0 = Clock::now();
  EXPECT_TRUE(handler.Handle("t/1/set", R"({"mode": 2, "id": "a"})", false, t0).answer_topic);
  const CommandOutcome again = handler.Handle("t/1/set", R"({"mode": 2, "id": "a"})", false, t0);
  EXPECT_FALSE(again.answer_topic);
  EXPECT_NE(again.log.find("redelivery"), std::string::npos) << again.log;
  EXPECT_EQ(site.commands.size(), 1u);
  // The same id for another cabinet, and other ids, are other commands.
  EXPECT_TRUE(handler.Handle("t/2/set", R"({"mode": 2, "id": "a"})", false, t0).answer_topic);
  EXPECT_TRUE(handler.Handle("t/1/set", R"({"mode": 2, "id": "b"})", false, t0).answer_topic);
  EXPECT_TRUE(handler.Handle("t/1/set", R"({"mode": 2, "id": 1})", false, t0).answer_topic);
  // The first "a" for cabinet 1, then "a" for cabinet 2, and "b" and 1 for cabinet 1; the
  // redelivery added nothing.
  EXPECT_EQ(site.commands.size(), 4u);
  // A refused one, again.
  EXPECT_TRUE(handler.Handle("t/1/set", R"({"mode": 7, "id": "c"})", false, t0).answer_topic);
  // Mode 7 is out of range, yet its id has been remembered: ids are recorded for refused commands
  // as well as for taken ones.
  EXPECT_FALSE(handler.Handle("t/1/set", R"({"mode": 7, "id": "c"})", false, t0).answer_topic);
  // Without an id nothing tells two commands apart: each is answered.
  EXPECT_TRUE(handler.Handle("t/1/set", R"({"mode": 2})", false, t0).answer_topic);
  EXPECT_TRUE(handler.Handle("t/1/set", R"({"mode": 2})", false, t0).answer_topic);
  // Ten minutes on, the id is a new command.
  EXPECT_TRUE(
      handler.Handle("t/1/set", R"({"mode": 2, "id": "a"})", false, t0 + std::chrono::minutes(10))
          .answer_topic);
}

TEST(MqttCommandHandler, TheLogLineSaysWhatWasTakenOrWhy) {
  FakeSite site({7});
  CommandHandler handler(Topics("t", "gw"), site);
  EXPECT_EQ(
      handler
          .Handle("t/7/set", R"({"mode": 2, "outputs": [1, 0, 1], "id": "x"})", false, Clock::now())
          .log,
      "mqtt: command on t/7/set id \"x\" taken: mode 2 outputs 1 0 1");
  EXPECT_EQ(handler.Handle("t/7/set", R"({"mode": 5})", false, Clock::now()).log,
            "mqtt: command on t/7/set refused (out_of_range): mode 5 is not 0 to 3 (or "
            "autonomous, coordinated, dispatcher, independent)");
  // A topic's control characters cannot break the log's line.
  EXPECT_EQ(handler.Handle("t/7\n/set", "{}", false, Clock::now()).log.find('\n'),
            std::string::npos);
}

TEST(MqttRecentIds, KeepsAtMostItsBoundAndForgetsTheOldest) {
  RecentIds ids(std::chrono::seconds(60), 3);
  const auto t0 = Clock::now();
  EXPECT_FALSE(ids.Seen("a", t0));
  EXPECT_FALSE(ids.Seen("b", t0));
  EXPECT_FALSE(ids.Seen("c", t0));
  // A hit does not renew an id: "a" is looked up here and is still the first to go when "d" needs
  // room.
  EXPECT_TRUE(ids.Seen("a", t0));
  EXPECT_FALSE(ids.Seen("d", t0));  // "a" forgotten, the oldest
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_FALSE(ids.Seen("a", t0));
  EXPECT_TRUE(ids.Seen("d", t0 + std::chrono::seconds(59)));
  // Age counts from when the id was recorded: at 59 seconds "d" is known, at 60 it is new again,
  // though the lookup just before found it.
  EXPECT_FALSE(ids.Seen("d", t0 + std::chrono::seconds(60)));
  // Ten thousand different ids at one instant: none of them can expire, so only the bound keeps
  // the size down to 3.
  for (int i = 0; i < 10000; ++i) ids.Seen(std::to_string(i), t0 + std::chrono::seconds(61));
  EXPECT_LE(ids.size(), 3u);
}

}  // namespace
