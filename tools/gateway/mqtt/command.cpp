/*
 * Turns the JSON text of a cabinet command into a checked ParsedCommand, or into a refusal with a
 * code and a readable detail, and builds the JSON answer. ParseCommand takes a payload whole or
 * refuses it whole, so no half-understood command comes out of it. Single outputs stay apart from
 * the command until WithCommandedOutputs merges them with the outputs already commanded, which
 * parsing alone does not know. A refusal from the site passes through RefusalOf, so both kinds
 * share the codes that AnswerMessage writes. Nothing here keeps state between calls.
 */
#include "tools/gateway/mqtt/command.h"

#include <nlohmann/json.hpp>
#include <set>

namespace toran::gateway::mqtt {

namespace {

using Json = nlohmann::json;

// The index is the mode's number: "dispatcher" gives 2. Reordering the names would change what a
// command by name does.
constexpr const char* kModeNames[4] = {"autonomous", "coordinated", "dispatcher", "independent"};

ParsedCommand Refused(Refusal refusal, std::string detail, std::optional<std::string> id = {}) {
  ParsedCommand out;
  out.refusal = refusal;
  out.detail = std::move(detail);
  out.id = std::move(id);
  return out;
}

// A value as the sender wrote it, for the detail, cut short.
std::string Shown(const Json& v) {
  // The replace handler matters because dump throws on invalid UTF-8 by default. A text over 40
  // bytes becomes 37 bytes plus the dots.
  std::string text = v.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

// Gives nothing for a fraction, boolean or string, so 1.0 and true are not taken for 1. A whole
// number beyond a million either way becomes 1000001, which the callers' range checks refuse,
// instead of wrapping in the cast to int.
std::optional<int> Whole(const Json& v) {
  // Asked first because is_number_integer is also true of unsigned values: 18446744073709551615
  // read as int64_t would come out as -1.
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    return n <= 1000000 ? static_cast<int>(n) : 1000001;
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= -1000000 && n <= 1000000) return static_cast<int>(n);
    return 1000001;  // out of every range, still a whole number
  }
  return std::nullopt;
}

}  // namespace

// These strings go out as the answer's "reason", so a changed one is a change for whoever reads
// the answers.
const char* RefusalCode(Refusal refusal) {
  switch (refusal) {
    case Refusal::kBadJson:
      return "bad_json";
    case Refusal::kUnknownField:
      return "unknown_field";
    case Refusal::kOutOfRange:
      return "out_of_range";
    case Refusal::kReadOnly:
      return "read_only";
    case Refusal::kUnknownCabinet:
      return "unknown_cabinet";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn of a new one left out.
  return "bad_json";
}

// kNone also ends as kOutOfRange, so the result cannot tell whether a command was refused at all.
Refusal RefusalOf(CommandRefusal refusal) {
  switch (refusal) {
    case CommandRefusal::kUnknownCabinet:
      return Refusal::kUnknownCabinet;
    case CommandRefusal::kReadOnly:
      return Refusal::kReadOnly;
    case CommandRefusal::kOutOfRange:
    case CommandRefusal::kNone:
      break;
  }
  return Refusal::kOutOfRange;
}

// Checks run from the payload as a whole to its single fields, and the first failure decides the
// answer. Refusals before the id is read carry none.
ParsedCommand ParseCommand(std::string_view payload) {
  if (payload.size() > kMaxCommandBytes)
    return Refused(Refusal::kBadJson, "longer than " + std::to_string(kMaxCommandBytes) + " bytes");
  // The JSON reader takes a NUL byte for the end of its input and would take the command
  // before it, whatever follows: no JSON text holds a raw NUL, so the payload is none.
  if (const auto nul = payload.find('\0'); nul != std::string_view::npos)
    return Refused(Refusal::kBadJson, "not JSON: a NUL byte at byte " + std::to_string(nul + 1));
  // Keys of the outer object seen twice: JSON lets a parser keep either, so neither is taken.
  std::set<std::string> keys;
  std::string twice;
  // The parsed object holds each key once, so a repeat can only be seen while parsing. Depth 1 is
  // the outer object's keys; returning true keeps every value.
  const Json::parser_callback_t watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (depth == 1 && event == Json::parse_event_t::key && parsed.is_string()) {
      const auto& key = parsed.get_ref<const std::string&>();
      if (!keys.insert(key).second && twice.empty()) twice = key;
    }
    return true;
  };
  Json command;
  try {
    command = Json::parse(payload.begin(), payload.end(), watch);
  } catch (const Json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 5: ..." without its tag.
    std::string what = e.what();
    if (const auto close = what.find("] "); close != std::string::npos) what.erase(0, close + 2);
    // It quotes the bytes it stopped at, which need not be text.
    for (char& c : what)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    // Every byte is printable ASCII by now, so this cut cannot split a character.
    if (what.size() > 200) what.resize(200);
    return Refused(Refusal::kBadJson, "not JSON: " + what);
  }
  if (!command.is_object())
    return Refused(Refusal::kBadJson,
                   "expected an object such as {\"mode\": 2, \"outputs\": [1, 0, 1]}");
  if (!twice.empty()) return Refused(Refusal::kBadJson, "field \"" + twice + "\" given twice");

  // Read before the other fields so that their refusals can carry it. It is kept as JSON text,
  // quotes included, so that 17 and "17" go back to the sender as different values.
  std::optional<std::string> id;
  if (const auto it = command.find("id"); it != command.end()) {
    const bool good_string = it->is_string() && !it->get_ref<const std::string&>().empty() &&
                             it->get_ref<const std::string&>().size() <= 128;
    if (!good_string && !it->is_number_integer())
      return Refused(Refusal::kOutOfRange,
                     "id " + Shown(*it) + " is not a string of 1 to 128 bytes or an integer");
    id = it->dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  // Ignoring an unknown field would carry out half a command: {"mode": 2, "ouputs": [1, 0, 1]}
  // would change the mode alone.
  for (const auto& item : command.items()) {
    if (item.key() == "mode" || item.key() == "outputs" || item.key() == "id" ||
        item.key() == "output1" || item.key() == "output2" || item.key() == "output3")
      continue;
    return Refused(Refusal::kUnknownField,
                   "unknown field " + Shown(Json(item.key())) +
                       "; the fields are mode, outputs, output1 to output3 and id",
                   id);
  }

  CabinetCommand out;
  if (const auto it = command.find("mode"); it != command.end()) {
    if (it->is_string()) {
      // A name that matches none leaves the mode unset, which the check below refuses just like a
      // number out of range.
      for (int m = 0; m < 4; ++m)
        if (it->get_ref<const std::string&>() == kModeNames[m]) out.mode = m;
    } else if (const auto m = Whole(*it); m && *m >= 0 && *m <= 3) {
      out.mode = *m;
    }
    if (!out.mode)
      return Refused(Refusal::kOutOfRange,
                     "mode " + Shown(*it) +
                         " is not 0 to 3 (or autonomous, coordinated, dispatcher, independent)",
                     id);
  }
  if (const auto it = command.find("outputs"); it != command.end()) {
    std::array<int, 3> outputs{};
    bool good = it->is_array() && it->size() == 3;
    // The test of good comes before the indexing: on a value that is not an array of three,
    // (*it)[i] could throw or alter it.
    for (std::size_t i = 0; good && i < 3; ++i) {
      const auto v = Whole((*it)[i]);
      good = v && (*v == 0 || *v == 1);
      if (good) outputs[i] = *v;
    }
    if (!good)
      return Refused(Refusal::kOutOfRange,
                     "outputs " + Shown(*it) + " are not three values 0 or 1, such as [1, 0, 1]",
                     id);
    out.outputs = outputs;
  }
  // One output alone (a dashboard's switch): the others stay as commanded.
  std::array<std::optional<int>, 3> single{};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto it = command.find("output" + std::to_string(i + 1));
    if (it == command.end()) continue;
    if (out.outputs)
      return Refused(Refusal::kBadJson,
                     "outputs and " + it.key() + " together: give one of them", id);
    const auto v = Whole(*it);
    if (!v || (*v != 0 && *v != 1))
      return Refused(Refusal::kOutOfRange, it.key() + " " + Shown(*it) + " is not 0 or 1", id);
    single[i] = *v;
  }
  // An output commanded as 0 counts too: this asks whether a value was given, not what it is.
  const bool any_single = single[0] || single[1] || single[2];
  if (!out.mode && !out.outputs && !any_single)
    return Refused(Refusal::kBadJson, "nothing to command: give mode, outputs or both", id);
  ParsedCommand parsed;
  parsed.command = out;
  parsed.single_outputs = single;
  parsed.id = std::move(id);
  return parsed;
}

// With {1, 0, 1} commanded and only "output2": 1 given, the result is {1, 1, 1}. A command of the
// mode alone keeps its outputs unset, and a full "outputs" is left as it is.
CabinetCommand WithCommandedOutputs(const ParsedCommand& parsed,
                                   const std::array<int, 3>& commanded) {
  CabinetCommand command = parsed.command.value_or(CabinetCommand{});
  const auto& single = parsed.single_outputs;
  if (!command.outputs && (single[0] || single[1] || single[2])) {
    std::array<int, 3> outputs = commanded;
    for (std::size_t i = 0; i < 3; ++i)
      if (single[i]) outputs[i] = *single[i];
    command.outputs = outputs;
  }
  return command;
}

std::string AnswerMessage(const Answer& answer) {
  // The ordered type writes the keys as inserted, id and result first; the plain one would sort
  // them.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (answer.id) {
    // The id was read from JSON and written back as JSON: it parses again.
    out["id"] = nlohmann::ordered_json::parse(*answer.id, nullptr, false);
  }
  out["result"] = answer.taken ? "taken" : "refused";
  if (!answer.taken) {
    out["reason"] = RefusalCode(answer.refusal);
    out["detail"] = answer.detail;
  }
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace toran::gateway::mqtt
