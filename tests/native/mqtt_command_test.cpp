// Commands as JSON: each one taken as the control window's write would be, each refusal with
// its reason, and the id read whenever it can be, so that even a refusal can be matched to its
// command. Any bytes give an answer, never an exception.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/gateway/mqtt/command.h"

namespace {

using namespace toran::gateway::mqtt;
using Outputs = std::array<int, 3>;

TEST(MqttCommand, EachPayloadIsTakenOrRefusedWithItsReason) {
  struct Row {
    const char* name;
    // A std::string and not a C string, because two rows hold a NUL byte and need their length
    // given; a const char pointer would end at the NUL and hide the rest.
    std::string payload;
    std::optional<int> mode;
    // Only the outputs array shows up here. The rows for a single output expect nothing, because
    // the payload does not give the other two values; the handler's test shows them filled in from
    // what is commanded now.
    std::optional<Outputs> outputs;
    std::optional<Refusal> refusal;  // nothing: taken
    const char* detail;              // a part of the refusal's detail
    // The id as JSON text: a string keeps its quotes and a number has none, so "17" and 17 stay
    // different ids. Nothing is expected where no id was given, where the payload was refused
    // before one could be read, or where the id itself is refused.
    std::optional<std::string> id;
  };
  // Several rows sit close to a limit. The nested one is 4000 bytes, under the 4096 allowed, so
  // its length is no reason to refuse it and the nesting is what gets tested; the too long one is
  // 5010. An id of 129 bytes is one over 128. NUL positions count from 1: the text {"mode": 0} has
  // 11 bytes, so the NUL after it is byte 12. Mode 2.0 is refused although its value is whole,
  // because the number must be written as an integer.
  const std::vector<Row> rows = {
      {"mode and outputs", R"({"mode": 2, "outputs": [1, 0, 1]})", 2, Outputs{1, 0, 1}, {}, "", {}},
      {"mode only", R"({"mode": 0})", 0, {}, {}, "", {}},
      {"outputs only", R"({"outputs": [0, 0, 1]})", {}, Outputs{0, 0, 1}, {}, "", {}},
      {"mode by name", R"({"mode": "independent"})", 3, {}, {}, "", {}},
      {"string id", R"({"id": "d-17", "mode": 1})", 1, {}, {}, "", "\"d-17\""},
      {"integer id", R"({"mode": 1, "id": 17})", 1, {}, {}, "", "17"},
      {"white space", " \n{ \"mode\" :3 }\t", 3, {}, {}, "", {}},

      {"empty", "", {}, {}, Refusal::kBadJson, "not JSON", {}},
      {"truncated", R"({"mode": 2)", {}, {}, Refusal::kBadJson, "not JSON", {}},
      {"trailing bytes", R"({"mode": 2} x)", {}, {}, Refusal::kBadJson, "not JSON", {}},
      {"not UTF-8", "{\"id\": \"\xFF\"}", {}, {}, Refusal::kBadJson, "not JSON", {}},
      // The JSON reader stops at a NUL byte: what comes before it is no command either.
      {"a NUL and more bytes", std::string("{\"mode\":0,\"id\":\"x\"}\0junk", 24), {}, {},
       Refusal::kBadJson, "a NUL byte at byte 20", {}},
      {"a NUL at the end", std::string("{\"mode\": 0}\0", 12), {}, {}, Refusal::kBadJson,
       "a NUL byte at byte 12", {}},
      {"an array", "[2]", {}, {}, Refusal::kBadJson, "expected an object", {}},
      {"a number", "2", {}, {}, Refusal::kBadJson, "expected an object", {}},
      {"nothing to command",
       R"({"id": "x"})",
       {},
       {},
       Refusal::kBadJson,
       "nothing to command",
       "\"x\""},
      {"empty object", "{}", {}, {}, Refusal::kBadJson, "nothing to command", {}},
      {"a field twice",
       R"({"mode": 2, "mode": 0})",
       {},
       {},
       Refusal::kBadJson,
       "\"mode\" given twice",
       {}},
      {"too long",
       "{\"id\": \"" + std::string(5000, 'x') + "\"}",
       {},
       {},
       Refusal::kBadJson,
       "longer than 4096",
       {}},
      {"deeply nested",
       std::string(2000, '[') + std::string(2000, ']'),
       {},
       {},
       Refusal::kBadJson,
       "expected an object",
       {}},

      {"unknown field",
       R"({"mode": 2, "output": [1, 0, 1], "id": 5})",
       {},
       {},
       Refusal::kUnknownField,
       "unknown field \"output\"",
       "5"},
      {"a field of the window",
       R"({"ExchangeEnabled": 0})",
       {},
       {},
       Refusal::kUnknownField,
       "the fields are mode, outputs, output1 to output3 and id",
       {}},

      {"mode 4",
       R"({"mode": 4, "id": "a"})",
       {},
       {},
       Refusal::kOutOfRange,
       "mode 4 is not 0 to 3",
       "\"a\""},
      {"mode -1", R"({"mode": -1})", {}, {}, Refusal::kOutOfRange, "mode -1", {}},
      {"mode 2.0", R"({"mode": 2.0})", {}, {}, Refusal::kOutOfRange, "mode 2.0", {}},
      {"mode huge", R"({"mode": 18446744073709551615})", {}, {}, Refusal::kOutOfRange, "mode", {}},
      {"mode as text", R"({"mode": "2"})", {}, {}, Refusal::kOutOfRange, "mode \"2\"", {}},
      {"mode unknown name",
       R"({"mode": "manual"})",
       {},
       {},
       Refusal::kOutOfRange,
       "autonomous",
       {}},
      {"mode true", R"({"mode": true})", {}, {}, Refusal::kOutOfRange, "mode true", {}},
      {"mode null", R"({"mode": null})", {}, {}, Refusal::kOutOfRange, "mode null", {}},
      {"two outputs", R"({"outputs": [1, 0]})", {}, {}, Refusal::kOutOfRange, "three values", {}},
      {"four outputs",
       R"({"outputs": [1, 0, 1, 1]})",
       {},
       {},
       Refusal::kOutOfRange,
       "[1,0,1,1]",
       {}},
      {"an output 2", R"({"outputs": [1, 2, 1]})", {}, {}, Refusal::kOutOfRange, "0 or 1", {}},
      {"outputs as booleans",
       R"({"outputs": [true, false, true]})",
       {},
       {},
       Refusal::kOutOfRange,
       "0 or 1",
       {}},
      {"outputs as text", R"({"outputs": "101"})", {}, {}, Refusal::kOutOfRange, "0 or 1", {}},
      {"good mode, bad outputs",
       R"({"mode": 2, "outputs": [1, 0, 5]})",
       {},
       {},
       Refusal::kOutOfRange,
       "outputs",
       {}},
      {"id empty", R"({"id": "", "mode": 1})", {}, {}, Refusal::kOutOfRange, "id \"\"", {}},
      {"id too long",
       "{\"mode\": 1, \"id\": \"" + std::string(129, 'i') + "\"}",
       {},
       {},
       Refusal::kOutOfRange,
       "1 to 128 bytes",
       {}},
      {"id an object", R"({"mode": 1, "id": {"a": 1}})", {}, {}, Refusal::kOutOfRange, "id {", {}},
      {"id a fraction", R"({"mode": 1, "id": 1.5})", {}, {}, Refusal::kOutOfRange, "id 1.5", {}},
      {"one output", R"({"output2": 1})", {}, {}, {}, "", {}},
      {"one output and a mode", R"({"output3": 0, "mode": 2})", 2, {}, {}, "", {}},
      {"one output 2", R"({"output1": 2})", {}, {}, Refusal::kOutOfRange, "output1 2", {}},
      {"outputs and one output",
       R"({"outputs": [1, 0, 1], "output1": 0})",
       {},
       {},
       Refusal::kBadJson,
       "together",
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ParsedCommand parsed;
    ASSERT_NO_THROW(parsed = ParseCommand(row.payload));
    // Checked before the branch, for taken and refused alike: the refusal of mode 4 must still
    // give back the id "a", so that the sender can match it.
    EXPECT_EQ(parsed.id, row.id);
    if (!row.refusal) {
      ASSERT_TRUE(parsed.command.has_value()) << parsed.detail;
      // Both sides are optionals, so a field the payload left out must be unset, not merely 0.
      EXPECT_EQ(parsed.command->mode, row.mode);
      EXPECT_EQ(parsed.command->outputs, row.outputs);
      continue;
    }
    // A refusal carries no half-read command: with a good mode and bad outputs, the mode is
    // dropped too.
    EXPECT_FALSE(parsed.command.has_value());
    EXPECT_EQ(RefusalCode(parsed.refusal), std::string(RefusalCode(*row.refusal)));
    EXPECT_NE(parsed.detail.find(row.detail), std::string::npos) << parsed.detail;
    // The detail can quote what the payload held, such as a wrong value, and the bound keeps a
    // long one from making a long answer.
    EXPECT_LE(parsed.detail.size(), 300u);
  }
}

TEST(MqttCommand, TheAnswerCarriesTheIdAndTheReason) {
  using Json = nlohmann::json;
  // The refusal field is set to kBadJson here but the command was taken, so it must not show in
  // the answer. Both sides are parsed, so the order of fields and the spacing do not matter.
  EXPECT_EQ(Json::parse(AnswerMessage({true, Refusal::kBadJson, "", "\"d-17\""})),
            Json::parse(R"({"id": "d-17", "result": "taken"})"));
  // Without an id the field is left out, not sent as null.
  EXPECT_EQ(Json::parse(AnswerMessage({true, Refusal::kBadJson, "", std::nullopt})),
            Json::parse(R"({"result": "taken"})"));
  // The id goes in as the JSON text it is: 4 without inner quotes becomes a number, where the
  // quoted d-17 above becomes a string.
  EXPECT_EQ(
      Json::parse(AnswerMessage({false, Refusal::kReadOnly, "the gateway is read-only", "4"})),
      Json::parse(R"({"id": 4, "result": "refused", "reason": "read_only",
                            "detail": "the gateway is read-only"})"));
  const struct {
    Refusal refusal;
    const char* code;
  } codes[] = {{Refusal::kBadJson, "bad_json"},
               {Refusal::kUnknownField, "unknown_field"},
               {Refusal::kOutOfRange, "out_of_range"},
               {Refusal::kReadOnly, "read_only"},
               {Refusal::kUnknownCabinet, "unknown_cabinet"}};
  for (const auto& c : codes) EXPECT_EQ(std::string(RefusalCode(c.refusal)), c.code);
}

}  // namespace
