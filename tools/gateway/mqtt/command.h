#pragma once
// A command as a client publishes it on <prefix>/<number>/set, and the gateway's answer on
// <prefix>/<number>/set/result. The command is a JSON object with the mode, the outputs or
// both, and an optional id that the answer repeats:
//   {"mode": 2, "outputs": [1, 0, 1], "id": "d-17"}
//   mode     0 to 3, or "autonomous", "coordinated", "dispatcher", "independent"
//   outputs  three values 0 or 1, output 1 first
//   output1, output2, output3   one output alone, 0 or 1; the others stay as commanded
//   id       a string of 1 to 128 bytes or an integer
// The answer: {"id": "d-17", "result": "taken"} or
//   {"id": "d-17", "result": "refused", "reason": "out_of_range", "detail": "mode 7 is not 0 to 3"}
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tools/gateway/site.h"

namespace toran::gateway::mqtt {

inline constexpr std::size_t kMaxCommandBytes = 4096;

// Why a command was refused; each has a code in the answer.
enum class Refusal {
  kBadJson,         // "bad_json": not JSON, not an object, a field twice, or nothing to command
  kUnknownField,    // "unknown_field"
  kOutOfRange,      // "out_of_range": a value outside its range or of the wrong type
  kReadOnly,        // "read_only": the gateway takes no commands
  kUnknownCabinet,  // "unknown_cabinet": no cabinet of this gateway has that number
};
const char* RefusalCode(Refusal refusal);
// The answer's refusal for the host loop's (kNone, which no refused command carries, reads as
// out of range).
Refusal RefusalOf(CommandRefusal refusal);

struct ParsedCommand {
  std::optional<CabinetCommand> command;  // the command, when the payload is one
  Refusal refusal = Refusal::kBadJson;    // otherwise, why not
  std::string detail;
  // The outputs given one by one (output1 to output3), which the command's outputs get only
  // once the others are known (WithCommandedOutputs).
  std::array<std::optional<int>, 3> single_outputs{};
  // The command's id as JSON text ("\"d-17\"", "17"), whenever the payload is an object with a
  // valid id, also when the rest of it is refused.
  std::optional<std::string> id;
};

// Never throws: any bytes give a command or a refusal.
ParsedCommand ParseCommand(std::string_view payload);

// The command to give the cabinet: outputs given one by one completed by those commanded now
// (piSetOut1 to piSetOut3 as 0 or 1).
CabinetCommand WithCommandedOutputs(const ParsedCommand& parsed,
                                    const std::array<int, 3>& commanded);

struct Answer {
  bool taken = false;
  Refusal refusal = Refusal::kBadJson;  // when not taken
  std::string detail;
  std::optional<std::string> id;  // as ParsedCommand::id
};

std::string AnswerMessage(const Answer& answer);

}  // namespace toran::gateway::mqtt
