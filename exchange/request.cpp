/*
 * Decides whether a request to the cabinet is due and, if so, writes its frame into the caller's
 * buffer. BuildRequest applies the schedule, then the external command, and only then compares
 * commanded with reported values and checks the elapsed time. The failure count in piLinkFailures
 * ties requests to replies: each request sent raises it, and decoding a reply sets it back to 0.
 */
#include "exchange/request.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "exchange/byte_order.h"
#include "exchange/device_year.h"
#include "exchange/reply.h"
#include "device/catalogue.h"
#include "host_interface/date_time.h"
#include "device/rounding.h"

namespace toran::exchange {
namespace {

// Date-times count in days, so this is ten seconds.
constexpr double kRetryInterval = 10.0 / kSecondsPerDay;
constexpr double kFailuresAfterNegative = -10.0;
constexpr double kNoExternalCommand = -1.0;
constexpr std::int64_t kCommandDivisor = 256;

// Local standard time read once and shared by the schedule and the frame.
class StandardOnce final : public StandardClock {
 public:
  explicit StandardOnce(StandardClock& source) : source_(source) {}
  std::chrono::sys_seconds LocalStandardNow() override {
    // The first call takes the reading and later calls repeat it, so the schedule and the frame's
    // clock fields cannot fall on different seconds.
    if (!reading_) reading_ = source_.LocalStandardNow();
    return *reading_;
  }

 private:
  StandardClock& source_;
  std::optional<std::chrono::sys_seconds> reading_;
};

// The external command packs a mode (c div 256) and, for dispatcher mode, three output bits.
void ApplyExternalCommand(const TObjectRec& object) {
  const TParamRec* command = ExternalCommand(object);
  if (command == nullptr) return;
  const double value = command->Value;
  // Tested before the division: -1 div 256 is 0 and would otherwise command mode 0.
  if (value == kNoExternalCommand) return;
  const std::int64_t c = device::RoundHalfEven(value);
  const std::int64_t m = c / kCommandDivisor;  // truncated toward zero: -5 gives 0
  if (m == 3) return;                          // independent mode cannot be commanded this way
  TParamRec& set_mode = Param(object, device::piSetMode);
  set_mode.Value = static_cast<double>(m);
  if (double{set_mode.Value} != 2.0) return;
  // For example, 517 = 2 * 256 + 5: mode 2 with outputs 1 and 3 on and output 2 off.
  const std::int64_t r = c % kCommandDivisor;
  Param(object, device::piSetOut1).Value = (r & 1) != 0 ? 1.0 : 0.0;
  Param(object, device::piSetOut2).Value = (r & 2) != 0 ? 1.0 : 0.0;
  Param(object, device::piSetOut3).Value = (r & 4) != 0 ? 1.0 : 0.0;
}

bool CommandPending(const TObjectRec& object) {
  const double set_mode = Param(object, device::piSetMode).Value;
  const double mode = Param(object, device::piMode).Value;
  // A negative commanded mode never counts as a pending mode change.
  if (set_mode >= 0.0 && set_mode != mode) return true;
  // Outputs are compared only in modes 1 and 2; in mode 0 a taken reply copies the reported states
  // over the commanded ones.
  if (set_mode != 1.0 && set_mode != 2.0) return false;
  for (int i = 0; i < 3; ++i)
    if (double{Param(object, device::kSetOutParams[i]).Value} !=
        double{Param(object, device::kOutputParams[i]).Value})
      return true;
  return false;
}

// Every test runs, because the retry test may reset a negative count.
bool RequestDue(const TObjectRec& object, DateTime now) {
  const double last = Pack0(object).LastExchange;
  TParamRec& failures = Param(object, device::piLinkFailures);
  const double limit = failures.Setting;
  bool due = false;
  // The difference is signed, so after the host clock is set back only the absolute comparison
  // below can make a request due.
  if (now - last > kRetryInterval) {
    if (double{failures.Value} < limit && CommandPending(object)) due = true;
    // With a positive limit a negative count keeps retrying: a request sent at -10 leaves -9,
    // which returns to -10 here once the interval has passed.
    if (double{failures.Value} < 0.0) failures.Value = kFailuresAfterNegative;
    const double count = failures.Value;
    if (count < limit && count != 0.0) due = true;  // the retry of an unanswered request
  }
  // The regular poll; 0.0 and 1.0 lie more than a century back.
  if (std::fabs(last - now) > double{Pack0(object).PollPeriod}) due = true;
  return due;
}

void CountRequest(const TObjectRec& object) {
  TParamRec& failures = Param(object, device::piLinkFailures);
  // Counted on sending, before any answer is known. With a limit of 3, the third unanswered
  // request raises the fault; from then on the retry tests fail and only the regular poll sends.
  failures.Value = static_cast<double>(device::RoundHalfEven(double{failures.Value} + 1.0));
  if (double{failures.Value} >= double{failures.Setting}) {
    TParamRec& fault = Param(object, device::piFault);
    fault.Value = 1.0;  // fault code 1: no link
    fault.Alarm = 1;
  }
}

}  // namespace

std::optional<std::size_t> AddressLength(const TObjectRec& object) {
  // The search stops at the end of the array, and an address without a zero byte gives no length.
  // An empty address gives 0.
  const void* zero = std::memchr(object.Address, 0, sizeof object.Address);
  if (zero == nullptr) return std::nullopt;
  return static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - object.Address);
}

std::uint8_t CommandedModeOutputs(const TObjectRec& object) {
  // The low four bits of the rounded mode; a negative mode gives those of its two's complement.
  const auto mode =
      static_cast<std::uint64_t>(device::RoundHalfEven(Param(object, device::piSetMode).Value));
  std::uint8_t bits = static_cast<std::uint8_t>(mode & 0x0F);
  // Output bits run from the top down, as in the reply's mode byte: mode 2 with outputs 1 and 3 on
  // gives 0xA2. Half rounds to even, so 0.5 counts as off.
  if (device::RoundHalfEven(Param(object, device::piSetOut1).Value) > 0) bits |= 0x80;
  if (device::RoundHalfEven(Param(object, device::piSetOut2).Value) > 0) bits |= 0x40;
  if (device::RoundHalfEven(Param(object, device::piSetOut3).Value) > 0) bits |= 0x20;
  return bits;
}

std::size_t WriteRequestFrame(std::span<std::uint8_t> out, std::span<const std::uint8_t> address,
                              std::int16_t number, std::chrono::sys_seconds local_standard,
                              std::uint8_t mode_outputs) {
  const std::size_t l = address.size();
  // Two length bytes, the address and 11 more. An address of 4 bytes gives n = 17, out[0] = 16
  // (the bytes after itself), the marker at offset 9 and the last byte at 16. The caller must
  // provide room for all n.
  const std::size_t n = l + 13;
  out[0] = static_cast<std::uint8_t>(n - 1);
  out[1] = static_cast<std::uint8_t>(l);
  std::copy(address.begin(), address.end(), out.begin() + 2);
  PutU16le(out.subspan(l + 2).first<2>(), static_cast<std::uint16_t>(number));
  out[l + 4] = 0;
  // The clock-and-command block, laid out like bytes 5 to 11 of a reply.
  out[l + 5] = kClockBlockMarker;
  PutU32le(out.subspan(l + 6).first<4>(), RequestSecondsLeft(local_standard));
  out[l + 10] = YearOffset(local_standard);
  out[l + 11] = mode_outputs;
  out[l + 12] = 1;
  return n;
}

RequestResult BuildRequest(TObjectRec& object, std::uint8_t* const* buffer, std::int32_t* length,
                           ExchangeClocks& clocks, CommandSchedule& schedule) {
  // Tested before the schedule and the external command, so neither can take the object out of
  // independent mode here.
  if (double{Param(object, device::piSetMode).Value} == 3.0) {
    object.ExchangeEnabled = 0;
    return {RequestOutcome::IndependentMode};
  }
  StandardOnce standard(clocks);
  const ScheduleResult scheduled = schedule.Apply(object, standard);
  if (scheduled.outcome == ScheduleOutcome::Unopenable)
    return {RequestOutcome::ScheduleUnopenable, scheduled.system_error};
  // Runs after the schedule so that an external command, when present, overrides the mode the
  // object has by then.
  ApplyExternalCommand(object);

  const LocalTime local_now = clocks.LocalNow();
  const DateTime now = ToDateTime(local_now);
  if (!RequestDue(object, now)) return {RequestOutcome::NotDue};

  // Longer addresses do not fit the frame's one-byte lengths: nothing is sent and nothing
  // counted.
  const std::optional<std::size_t> l = AddressLength(object);
  if (!l || *l > kMaxAddressLength) return {RequestOutcome::AddressTooLong};
  // Refused before LastExchange and the failure count are touched, so the attempt does not pass
  // for a sent request.
  if (buffer == nullptr || *buffer == nullptr || length == nullptr)
    return {RequestOutcome::NoBuffer};

  // Set on sending, so the retry and poll intervals run from here even if no reply comes; a taken
  // reply overwrites it.
  Pack0(object).LastExchange = now;
  const std::size_t n =
      WriteRequestFrame(std::span(*buffer, kMaxRequestFrame), std::span(object.Address, *l),
                        object.Number, standard.LocalStandardNow(), CommandedModeOutputs(object));
  *length = static_cast<std::int32_t>(n);
  CountRequest(object);
  return {RequestOutcome::Sent};
}

}  // namespace toran::exchange
