#pragma once
// An emulated cabinet on the end of the host's line. It takes each request frame, checks it,
// sets its clock, mode and three outputs as the request commands, and answers with a 20-byte
// reply whose twelve check signals agree with its outputs. It can be told to report a fault
// code, open its tamper contact, fail checks, stop answering (link loss), ask for a repoll, and
// garble a reply (a line fault the host must refuse); and to answer as a real line may: with a
// short reply, with the reply of another cabinet, late, or with any bytes given (a reply
// script, one frame on demand, the replies of a saved exchange log).
// Platform-neutral and without a clock of its own: it sets its clock from each request.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/device_year.h"
#include "exchange/request_frame.h"

namespace toran::cabinet {

inline constexpr std::size_t kReplySize = 20;
using exchange::kDeviceYearSeconds;  // 366 days, in every year

using Outputs = std::array<bool, 3>;
using ReplyBytes = std::array<std::uint8_t, kReplySize>;
using Frame = std::vector<std::uint8_t>;

// What the cabinet has been told to do, by the configuration or by the dispatcher's keys.
struct CabinetBehaviour {
  std::uint16_t fault_code = 0;       // reported as FaultCode; 0 is no fault
  bool tamper_open = false;           // the tamper contact signal is set while the door is open
  std::uint16_t failed_checks = 0;    // check-word bits whose signal is the wrong way round
  bool link_lost = false;             // no answer at all while set
  int answers_before_link_loss = -1;  // the link is lost after this many answers; -1: never
  int repoll_replies = 0;             // how many of the next replies ask for a repoll
  int garbled_replies = 0;            // how many of the next replies lose their marker 0x22
  // In autonomous mode a cabinet with a program of its own keeps these outputs, whatever the
  // request carries; without one it takes the commanded outputs in every mode.
  std::optional<Outputs> own_outputs;
  // The reply kinds of a real line, each for the given number of the next replies:
  int short_replies = 0;  // cut to short_length bytes (1 to 19): too short to be taken
  int short_length = 12;
  int foreign_replies = 0;  // from another cabinet: the next number, uncommanded (mode 0, off)
  int late_replies = 0;     // held back and sent after the next request, as its answer
  // Any bytes: a reply script answers the requests in turn instead of the built reply, over
  // and over, or once through when script_once (then the built replies again); next_frame
  // answers the next request only, before the script.
  std::vector<Frame> script;
  bool script_once = false;
  std::optional<Frame> next_frame;
  bool operator==(const CabinetBehaviour&) const = default;
};

// What the cabinet keeps: its clock in the device year, its mode and its outputs.
struct CabinetState {
  std::uint8_t year_offset = 0;    // calendar year minus 2000
  std::uint32_t seconds_gone = 0;  // seconds since 1 January 00:00:00 of the device year
  int mode = 0;                    // 0 to 15, as commanded
  Outputs outputs{};               // output 1, 2, 3
};

// The twelve check signals in the 16-bit word of reply bytes 14 and 15: per phase (A, B, C)
// four bits, input, intermediate point, output point 1, output point 2. The names are those of
// the parameters without their prefix: "InA", "MidA", "OutA1", "OutA2", "InB", ... "OutC2".
std::optional<std::uint16_t> CheckBitByName(std::string_view name);
std::string_view CheckName(int bit);
// The word of signals that agrees with the outputs: inputs present, intermediate and output
// signals present exactly when their phase's output is on.
std::uint16_t HealthyCheckWord(const Outputs& outputs);

enum class AnswerKind {
  kReplied,   // the reply holds a ReplyFrame
  kNotForMe,  // a well-formed request for another address: a cabinet on a shared line is silent
  kRefused,   // not a request it takes (see fault)
  kSilent,    // the link is lost: the request never arrives
  kLate,      // the reply is held back: it comes after the next request
};

struct Answer {
  AnswerKind kind = AnswerKind::kSilent;
  exchange::RequestFault fault = exchange::RequestFault::kTooShort;  // for kRefused
  Frame reply;                                   // for kReplied
  bool late = false;  // kReplied: the reply held back from the request before
};

class CabinetModel {
 public:
  CabinetModel(std::string address, CabinetBehaviour behaviour);

  // One request from the host; a reply is built at once (or the one held back is sent).
  Answer Take(std::span<const std::uint8_t> frame);

  CabinetBehaviour& behaviour() { return behaviour_; }
  const CabinetBehaviour& behaviour() const { return behaviour_; }
  const CabinetState& state() const { return state_; }
  const std::string& address() const { return address_; }
  int requests_taken() const { return requests_taken_; }
  int replies_sent() const { return replies_sent_; }

 private:
  // foreign: the reply of another cabinet on the line (the next number, never commanded).
  ReplyBytes BuildReply(std::uint16_t number, bool foreign);
  Frame NextReply(std::uint16_t number);

  std::string address_;
  CabinetBehaviour behaviour_;
  CabinetState state_;
  int requests_taken_ = 0;
  int replies_sent_ = 0;
  std::size_t script_next_ = 0;
  std::optional<Frame> held_;  // a late reply, sent with the next request
};

}  // namespace toran::cabinet
