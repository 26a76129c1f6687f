// The gateway's topics: which topics carry a command to which cabinet, and which prefixes and
// levels a broker can take. Guards against commands taken from another prefix or a deeper
// topic, and numbers read loosely ("02" and "2" naming one cabinet).
#include <gtest/gtest.h>

#include "tools/gateway/mqtt/topics.h"

namespace {

using namespace toran::gateway::mqtt;

TEST(MqttTopics, NamesEachTopicUnderThePrefix) {
  // The prefix may itself have several levels; the topics are added below the last one.
  const Topics t("toran/north", "gw-1");
  EXPECT_EQ(t.State(7), "toran/north/7/state");
  EXPECT_EQ(t.Status(-12), "toran/north/-12/status");
  EXPECT_EQ(t.Set(0), "toran/north/0/set");
  // Takes the level as text, where the calls above take a number.
  EXPECT_EQ(t.Result("7"), "toran/north/7/set/result");
  EXPECT_EQ(t.GatewayStatus(), "toran/north/gateway/gw-1/status");
  // "+" stands for exactly one level, so the filter catches each cabinet's commands but not the
  // results, which lie one level deeper.
  EXPECT_EQ(t.CommandFilter(), "toran/north/+/set");
}

TEST(MqttTopics, ACommandTopicIsThePrefixOneLevelAndSet) {
  struct Row {
    const char* name;
    const char* topic;
    // Apart from the number, because there are three outcomes: not a command topic, a command
    // topic whose level names no cabinet, and one with its number. "toran/north/07/set" is the
    // second kind: ours, but with no number.
    bool ours;
    // Each id has one accepted spelling, so "07", "-0" and "+7" give none. The range is that of a
    // 32-bit int: 2147483647 is read and 2147483648 is not. The lowest id is written as
    // -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
    std::optional<int> number;
  } rows[] = {
      {"a cabinet", "toran/north/7/set", true, 7},
      {"zero", "toran/north/0/set", true, 0},
      {"negative", "toran/north/-32768/set", true, -32768},
      {"highest", "toran/north/32767/set", true, 32767},
      // A level names a cabinet by its id, which may be wider than the object's number.
      {"an id above the numbers", "toran/north/32768/set", true, 32768},
      {"the highest id", "toran/north/2147483647/set", true, 2147483647},
      {"the lowest id", "toran/north/-2147483648/set", true, -2147483647 - 1},
      {"above the ids", "toran/north/2147483648/set", true, std::nullopt},
      {"below the ids", "toran/north/-2147483649/set", true, std::nullopt},
      {"eleven digits", "toran/north/10000000000/set", true, std::nullopt},
      {"leading zero", "toran/north/07/set", true, std::nullopt},
      {"minus zero", "toran/north/-0/set", true, std::nullopt},
      {"plus sign", "toran/north/+7/set", true, std::nullopt},
      {"a word", "toran/north/gateway/set", true, std::nullopt},
      {"spaces", "toran/north/ 7/set", true, std::nullopt},
      {"another prefix", "toran/south/7/set", false, std::nullopt},
      {"a longer prefix", "toran/northern/7/set", false, std::nullopt},
      {"prefix only", "toran/north/set", false, std::nullopt},
      {"deeper", "toran/north/a/7/set", false, std::nullopt},
      {"the result topic", "toran/north/7/set/result", false, std::nullopt},
      {"the state topic", "toran/north/7/state", false, std::nullopt},
      {"an empty level", "toran/north//set", false, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto set = ParseSetTopic("toran/north", row.topic);
    // Stops the test on a mismatch; the number is compared only if there is a result to read it
    // from.
    ASSERT_EQ(set.has_value(), row.ours);
    if (set) EXPECT_EQ(set->number, row.number);
  }
}

TEST(MqttTopics, PrefixesAndLevelsABrokerTakes) {
  struct Row {
    const char* name;
    const char* text;
    // The two differ both ways. "toran/north" is a prefix but not a level, because of its "/".
    // "$SYS" is a level but not a prefix, since "$" has its special meaning only at the start of a
    // topic.
    bool prefix_ok, level_ok;
  } rows[] = {
      {"plain", "toran", true, true},
      {"two levels", "toran/north", true, false},
      {"Cyrillic", "торан/север", true, false},
      {"empty", "", false, false},
      {"plus", "a/+/b", false, false},
      {"hash", "a#", false, false},
      {"system", "$SYS", false, true},
      {"leading slash", "/toran", false, false},
      {"trailing slash", "toran/", false, false},
      {"empty level", "a//b", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PrefixProblem(row.text) == toran::host::HostText::kCount, row.prefix_ok);
    EXPECT_EQ(LevelProblem(row.text) == toran::host::HostText::kCount, row.level_ok);
  }
  // Kept out of the table because a row's text is a C string and would end at the NUL, leaving a
  // plain "a".
  EXPECT_NE(PrefixProblem(std::string("a\0b", 3)), toran::host::HostText::kCount);
}

}  // namespace
