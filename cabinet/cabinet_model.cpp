#include "cabinet/cabinet_model.h"

#include <algorithm>
#include <utility>

#include "exchange/byte_order.h"
#include "exchange/device_year.h"

namespace toran::cabinet {
namespace {

constexpr std::string_view kCheckNames[12] = {"InA",   "MidA",  "OutA1", "OutA2", "InB",   "MidB",
                                              "OutB1", "OutB2", "InC",   "MidC",  "OutC1", "OutC2"};
// The request counts the seconds left after the current one (1 January 00:00:00 is
// 31622399), the reply the seconds left including it (31622400 minus the seconds gone).
constexpr std::uint32_t kRequestSecondsBase = exchange::kRequestSecondsLeftBase;

}  // namespace

std::optional<std::uint16_t> CheckBitByName(std::string_view name) {
  for (int bit = 0; bit < 12; ++bit)
    if (kCheckNames[bit] == name) return static_cast<std::uint16_t>(1u << bit);
  return std::nullopt;
}

std::string_view CheckName(int bit) {
  return bit >= 0 && bit < 12 ? kCheckNames[bit] : "";
}

std::uint16_t HealthyCheckWord(const Outputs& outputs) {
  std::uint16_t word = 0;
  for (std::size_t phase = 0; phase < 3; ++phase) {
    const unsigned group = outputs[phase] ? 0xF : 0x1;  // the input signal is always there
    word = static_cast<std::uint16_t>(word | group << (4 * phase));
  }
  return word;
}

CabinetModel::CabinetModel(std::string address, CabinetBehaviour behaviour)
    : address_(std::move(address)), behaviour_(std::move(behaviour)) {}

Answer CabinetModel::Take(std::span<const std::uint8_t> frame) {
  Answer answer;
  if (behaviour_.link_lost) return answer;  // kSilent
  const exchange::ParsedRequest parsed = exchange::ParseRequest(frame);
  if (!parsed.request) {
    answer.kind = AnswerKind::kRefused;
    answer.fault = parsed.fault;
    return answer;
  }
  const exchange::Request& r = *parsed.request;
  if (r.address != address_) {
    answer.kind = AnswerKind::kNotForMe;
    return answer;
  }
  ++requests_taken_;
  // A clock beyond the year's length is kept as the year's first second.
  state_.seconds_gone =
      r.seconds_left <= kRequestSecondsBase ? kRequestSecondsBase - r.seconds_left : 0;
  state_.year_offset = r.year_offset;
  state_.mode = r.Mode();
  const bool own_program = state_.mode == 0 && behaviour_.own_outputs.has_value();
  for (std::size_t i = 0; i < 3; ++i)
    state_.outputs[i] = own_program ? (*behaviour_.own_outputs)[i] : r.Output(static_cast<int>(i));

  Frame reply = NextReply(r.number);
  if (held_) {
    // The late reply reaches the host first and is taken as this request's answer; the
    // cabinet's answer to this request is lost on the line.
    answer.kind = AnswerKind::kReplied;
    answer.reply = std::move(*held_);
    answer.late = true;
    held_.reset();
  } else if (behaviour_.late_replies > 0) {
    --behaviour_.late_replies;
    held_ = std::move(reply);
    answer.kind = AnswerKind::kLate;
    return answer;
  } else {
    answer.kind = AnswerKind::kReplied;
    answer.reply = std::move(reply);
  }
  ++replies_sent_;
  if (behaviour_.answers_before_link_loss >= 0 &&
      replies_sent_ >= behaviour_.answers_before_link_loss)
    behaviour_.link_lost = true;
  return answer;
}

Frame CabinetModel::NextReply(std::uint16_t number) {
  if (behaviour_.next_frame) {
    Frame given = std::move(*behaviour_.next_frame);
    behaviour_.next_frame.reset();
    return given;
  }
  const std::vector<Frame>& script = behaviour_.script;
  if (!script.empty() && (!behaviour_.script_once || script_next_ < script.size()))
    return script[script_next_++ % script.size()];
  // One kind a reply: a short one is the cabinet's own reply cut off.
  const bool cut = behaviour_.short_replies > 0;
  const bool foreign = !cut && behaviour_.foreign_replies > 0;
  if (cut) --behaviour_.short_replies;
  if (foreign) --behaviour_.foreign_replies;
  const ReplyBytes built = BuildReply(number, foreign);
  Frame reply(built.begin(), built.end());
  if (cut) reply.resize(static_cast<std::size_t>(std::clamp(behaviour_.short_length, 1, 19)));
  return reply;
}

ReplyBytes CabinetModel::BuildReply(std::uint16_t number, bool foreign) {
  ReplyBytes b{};
  // Bytes 0 to 4 carry nothing the host reads: the length of what follows and the number.
  b[0] = kReplySize - 1;
  exchange::PutU16le(std::span(b).subspan<2, 2>(), number);
  b[5] = 0x22;

  // The reply is sent at once: its clock is the one the request has just set.
  exchange::PutU32le(std::span(b).subspan<6, 4>(), kDeviceYearSeconds - state_.seconds_gone);
  b[10] = state_.year_offset;

  // A reply from another cabinet on the line: the next number's, never commanded.
  if (foreign) {
    exchange::PutU16le(std::span(b).subspan<2, 2>(), static_cast<std::uint16_t>(number + 1));
  }
  const Outputs out = foreign ? Outputs{} : state_.outputs;
  const int mode = foreign ? 0 : state_.mode;
  b[11] = static_cast<std::uint8_t>((mode & 0x0F) | (out[0] ? 0x80 : 0) | (out[1] ? 0x40 : 0) |
                                    (out[2] ? 0x20 : 0));
  exchange::PutU16le(std::span(b).subspan<12, 2>(), foreign ? 0 : behaviour_.fault_code);
  const std::uint16_t failed = foreign ? 0 : behaviour_.failed_checks & 0x0FFF;
  const std::uint16_t checks = HealthyCheckWord(out) ^ failed;
  b[14] = static_cast<std::uint8_t>(checks);
  b[15] = static_cast<std::uint8_t>(checks >> 8);
  b[18] = behaviour_.tamper_open && !foreign ? 1 : 0;
  if (behaviour_.repoll_replies > 0) {
    b[19] = 1;
    --behaviour_.repoll_replies;
  }
  if (behaviour_.garbled_replies > 0) {
    b[5] = 0x00;  // noise on the line where the marker should be
    --behaviour_.garbled_replies;
  }
  return b;
}

}  // namespace toran::cabinet
