/*
 * Turns one received message into at most one cabinet command and one answer. Handle first drops
 * what needs no answer, leaving answer_topic unset, then walks a chain of refusals whose last step
 * gives the command to the site. Outputs sent one by one are completed from the site's snapshot
 * before that step. The known cabinet numbers are a copy of the site's list, so CabinetsChanged
 * has to run whenever that list changes.
 */
#include "tools/gateway/mqtt/command_handler.h"

#include "device/catalogue.h"
#include "tools/gateway/log_texts.h"
#include "tools/gateway/mqtt/printable.h"

namespace toran::gateway::mqtt {

std::string CommandText(const CabinetCommand& command) {
  std::string text;
  if (command.mode) text += "mode " + std::to_string(*command.mode);
  // The space goes in after a mode alone, so outputs without a mode read "outputs 1 0 1" with no
  // leading blank.
  if (command.outputs) {
    if (!text.empty()) text += ' ';
    text += "outputs";
    for (int v : *command.outputs) text += ' ' + std::to_string(v);
  }
  return text;
}

// The site is held by reference and must outlive the handler.
CommandHandler::CommandHandler(Topics topics, CabinetSource& site)
    : topics_(std::move(topics)), site_(site) {
  CabinetsChanged();
}

// Rebuilt from scratch, so numbers that are gone drop out. The recent ids stay, and a redelivery
// across a reload is still recognised.
void CommandHandler::CabinetsChanged() {
  numbers_.clear();
  for (int n : site_.Numbers()) numbers_.insert(n);
}

// Reads three consecutive values from piSetOut1 on, so the three indices must stay adjacent. A
// value above 0.5 counts as 1; a NaN compares false and gives 0.
std::array<int, 3> CommandHandler::Commanded(int number) const {
  const CabinetSnapshot s = site_.Snapshot(number);
  std::array<int, 3> out{};
  for (std::size_t i = 0; i < 3; ++i)
    out[i] = s.values[static_cast<std::size_t>(device::piSetOut1) + i] > 0.5 ? 1 : 0;
  return out;
}

CommandOutcome CommandHandler::Handle(std::string_view topic, std::string_view payload,
                                      bool retained, RecentIds::Clock::time_point now) {
  CommandOutcome out;
  const std::string shown = Printable(topic);
  const auto set = ParseSetTopic(topics_.prefix(), topic);
  if (!set) {
    out.log = Say(LogText::kMqttNotCommandTopic, {shown});
    return out;
  }
  if (retained) {
    out.log = Say(LogText::kMqttRetainedCommand, {shown});
    return out;
  }
  if (payload.empty()) {
    // What a client sends to clear a command it published retained: no command to answer.
    out.log = Say(LogText::kMqttEmptyCommand, {shown});
    return out;
  }
  const ParsedCommand parsed = ParseCommand(payload);
  const std::string with_id = parsed.id ? Say(LogText::kWithId, {*parsed.id}) : "";
  // The level is part of the key, so one id sent to cabinets 1 and 2 counts as two commands. The
  // check precedes the refusals below, so a refused command's id is used up as well.
  if (parsed.id && recent_.Seen(set->level + '\n' + *parsed.id, now)) {
    out.log = Say(LogText::kMqttCommandAgain, {shown, with_id});
    return out;
  }
  Answer answer;
  answer.id = parsed.id;
  // The cabinet is checked first: bad JSON for an unknown cabinet is answered "unknown_cabinet",
  // and Commanded is not asked for a number outside the set.
  if (!set->number || !numbers_.count(*set->number)) {
    answer.refusal = Refusal::kUnknownCabinet;
    answer.detail = "no cabinet " + set->level.substr(0, 40) + " on this gateway";
  } else if (!parsed.command) {
    answer.refusal = parsed.refusal;
    answer.detail = parsed.detail;
  } else if (site_.read_only()) {
    answer.refusal = Refusal::kReadOnly;
    answer.detail = "the gateway is read-only";
  } else if (const CommandRefusal r =
                 site_.Command(*set->number, WithCommandedOutputs(parsed, Commanded(*set->number)));
             r != CommandRefusal::kNone) {
    answer.refusal = RefusalOf(r);
    answer.detail = r == CommandRefusal::kReadOnly         ? "the gateway is read-only"
                    : r == CommandRefusal::kUnknownCabinet ? "no such cabinet on this gateway"
                                                           : "a value out of range";
  } else {
    answer.taken = true;
  }
  out.answer_topic = topics_.Result(set->level);
  out.answer = AnswerMessage(answer);
  out.taken = answer.taken;
  // Set for refused commands too, as long as the cabinet is known.
  if (set->number && numbers_.count(*set->number)) out.number = set->number;
  out.what = answer.taken ? CommandText(WithCommandedOutputs(parsed, Commanded(*set->number)))
                          : std::string(RefusalCode(answer.refusal)) + ": " +
                                Printable(answer.detail, 300);
  out.log = answer.taken ? Say(LogText::kMqttCommandTaken, {shown, with_id, out.what})
                         : Say(LogText::kMqttCommandRefused, {shown, with_id, RefusalCode(answer.refusal),
                                                              Printable(answer.detail, 300)});
  return out;
}

}  // namespace toran::gateway::mqtt
