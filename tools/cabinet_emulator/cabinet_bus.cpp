/*
 * Routes each frame from the line to the cabinet model whose address it carries and turns the
 * outcome into log lines and at most one reply. Make builds the set and refuses duplicate
 * addresses, which is what lets Take stop caring which match it finds. Control changes the
 * behaviour of the same models that Take consults, so a control affects later frames. Nothing here
 * locks: both must run on one thread, as the server does by posting typed controls to its I/O
 * thread.
 */
#include "tools/cabinet_emulator/cabinet_bus.h"

#include <cctype>

#include "cabinet/cabinet_keys.h"
#include "exchange/request_frame.h"
#include "host/exchange_log.h"
#include "host/text_words.h"
#include "host/whole_number.h"

namespace toran::cabinet_emulator {

std::unique_ptr<CabinetBus> CabinetBus::Make(const std::vector<host::ObjectConfig>& objects,
                                             std::string* error) {
  auto bus = std::make_unique<CabinetBus>();
  for (const host::ObjectConfig& o : objects) {
    // Each object is compared only with those already added, so the message names the earlier line
    // first. An empty list gives a bus without cabinets, not an error.
    for (const Cabinet& c : bus->cabinets_)
      if (c.config.address == o.address) {
        *error = std::string("the [object]s of lines ")
                     .append(std::to_string(c.config.line))
                     .append(" and ")
                     .append(std::to_string(o.line))
                     .append(" have the same address \"")
                     .append(o.address)
                     .append("\"");
        return nullptr;
      }
    bus->cabinets_.push_back(
        {o, std::string("#").append(std::to_string(o.number)).append(" ").append(o.name),
         cabinet::CabinetModel(o.address, o.cabinet)});
  }
  return bus;
}

CabinetBus::Outcome CabinetBus::Take(std::span<const std::uint8_t> frame, std::string_view time,
                                     std::string_view from) {
  Outcome out;
  const exchange::ParsedRequest parsed = exchange::ParseRequest(frame);
  const std::string fields = host::DescribeRequest(frame);
  // Stays null both for a frame that does not parse and for an address nobody has; the two differ
  // only in the logged reason. Such frames are logged under the sender's name, as there is no
  // label to use.
  Cabinet* cabinet = nullptr;
  if (parsed.request)
    for (Cabinet& c : cabinets_)
      if (c.config.address == parsed.request->address) cabinet = &c;
  if (cabinet == nullptr) {
    const std::string why = parsed.request ? "no cabinet has this address: silent" : "ignored";
    out.log.push_back(host::LogLine(time, from, "<- request", frame, fields, why));
    return out;
  }
  const cabinet::Answer answer = cabinet->emulator.Take(frame);
  // Only kReplied goes on to set out.reply; the caller sends nothing otherwise.
  if (answer.kind != cabinet::AnswerKind::kReplied) {
    out.log.push_back(host::LogLine(time, cabinet->label, "<- request", frame, fields,
                                    answer.kind == cabinet::AnswerKind::kLate
                                        ? "its reply is held back: it goes after the next request"
                                        : "the cabinet is silent (link lost)"));
    return out;
  }
  out.log.push_back(host::LogLine(time, cabinet->label, "<- request", frame, fields,
                                  "taken from " + std::string(from)));
  out.log.push_back(host::LogLine(
      time, cabinet->label, "-> reply  ", answer.reply, host::DescribeReply(answer.reply),
      answer.late ? "the reply held back from the request before" : ""));
  // When answer.late is set, these bytes answer the request before this one.
  out.reply = answer.reply;
  return out;
}

std::string CabinetBus::Control(std::string_view line) {
  const auto words = host::Words(host::Trim(line));
  if (words.empty() || words.size() > 2 || words[0].size() != 1)
    return "controls: KEY [NUMBER], KEY one of F fault, T tamper, C check, L link, R repoll, "
           "G garbled, H short, A another cabinet's, D late reply; quit ends the emulator";
  // toupper is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast first.
  const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0][0])));
  Cabinet* cabinet = nullptr;
  if (words.size() == 2) {
    // A word that is no whole number in this range leaves cabinet null, so it gets the same answer
    // as a number no cabinet has.
    if (const auto number = host::ParseWhole(words[1], -32768, 32767))
      for (Cabinet& c : cabinets_)
        if (c.config.number == *number) cabinet = &c;
    if (cabinet == nullptr)
      return std::string("no cabinet has the object number ").append(words[1]);
  } else if (cabinets_.size() == 1) {
    cabinet = &cabinets_.front();
  } else {
    return "which cabinet? give its object number after the key";
  }
  const auto done = TellCabinet(cabinet->emulator.behaviour(), cabinet->config.cabinet,
                                cabinet->config.number, key);
  if (!done)
    return std::string("unknown key ")
        .append(1, key)
        .append(" (one of ")
        .append(cabinet::kCabinetKeys)
        .append(")");
  return cabinet->label + ": " + *done;
}

}  // namespace toran::cabinet_emulator
