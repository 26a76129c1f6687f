#include "exchange/reply.h"

#include "exchange/byte_order.h"
#include "exchange/device_year.h"
#include "device/catalogue.h"
#include "host_interface/date_time.h"
#include "device/rounding.h"

namespace toran::exchange {
namespace {

using namespace std::chrono;

constexpr std::uint32_t kGreen = 0x00FF00, kBlue = 0xFF0000, kCyan = 0xFFFF00;
constexpr std::uint32_t kYellow = 0x00FFFF;

double TwoState(bool on) {
  return on ? 1.0 : 0.0;
}
std::uint8_t AlarmByte(bool raised) {
  return raised ? 1 : 0;
}

// Each check's bit in the word of bytes 14 and 15 and the output it is judged against (none for
// the input checks), in the order their alarms are set.
struct Check {
  int param;
  std::uint16_t mask;
  int reference;  // piOut1..piOut3, or -1
};
constexpr Check kChecks[] = {
    {device::piInA, 0x001, -1},
    {device::piInB, 0x010, -1},
    {device::piInC, 0x100, -1},
    {device::piMidA, 0x002, device::piOut1},
    {device::piOutA1, 0x004, device::piOut1},
    {device::piOutA2, 0x008, device::piOut1},
    {device::piMidB, 0x020, device::piOut2},
    {device::piOutB1, 0x040, device::piOut2},
    {device::piOutB2, 0x080, device::piOut2},
    {device::piMidC, 0x200, device::piOut3},
    {device::piOutC1, 0x400, device::piOut3},
    {device::piOutC2, 0x800, device::piOut3},
};

// A check's Setting is compared exactly, not rounded: 0 normal, 1 inverse, 2 off; any other
// value leaves the alarm as it was.
void SetCheckAlarm(const TObjectRec& object, const Check& check) {
  TParamRec& p = Param(object, check.param);
  const double setting = p.Setting;
  const double value = p.Value;
  if (setting == 2.0) {
    p.Alarm = 0;
  } else if (setting == 0.0 || setting == 1.0) {
    // Normal: an input signal present; an intermediate or output signal present exactly when
    // its output is on. Inverse: the opposite.
    bool normal;
    if (check.reference < 0) {
      normal = value != 0.0;
    } else {
      const double reference = Param(object, check.reference).Value;
      normal = value == reference;
    }
    p.Alarm = AlarmByte(setting == 0.0 ? !normal : normal);
  }
}

// Unlike the checks, the tamper Setting is rounded before it is compared.
void SetTamperAlarm(const TObjectRec& object) {
  TParamRec& p = Param(object, device::piTamper);
  const double value = p.Value;
  switch (device::RoundHalfEven(p.Setting)) {
    case 0:
      p.Alarm = AlarmByte(value != 0.0);
      break;
    case 1:
      p.Alarm = AlarmByte(value == 0.0);
      break;
    case 2:
      p.Alarm = 0;
      break;
    default:
      break;  // unchanged
  }
}

}  // namespace

std::optional<ReplyFrame> ParseReplyFrame(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kReplyFrameBytes || u8(bytes, 5) != kClockBlockMarker) return std::nullopt;
  const auto seconds_left = u32le(bytes, 6);
  const auto year_offset = u8(bytes, 10);
  const auto mode_outputs = u8(bytes, 11);
  const auto fault_code = u16le(bytes, 12);
  const auto checks = u16le(bytes, 14);
  const auto tamper_flags = u8(bytes, 18);
  const auto repoll_flag = u8(bytes, 19);
  if (!(seconds_left && year_offset && mode_outputs && fault_code && checks && tamper_flags &&
        repoll_flag))
    return std::nullopt;
  return ReplyFrame{.seconds_left = *seconds_left,
                    .year_offset = *year_offset,
                    .mode_outputs = *mode_outputs,
                    .fault_code = *fault_code,
                    .checks = static_cast<std::uint16_t>(*checks & 0x0FFF),
                    .tamper_flags = static_cast<std::uint8_t>(*tamper_flags & 0x01),
                    .repoll_flag = *repoll_flag};
}

ReplyReading ReadReplyFrame(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {ReplyVerdict::NoBytes, std::nullopt};
  // A reply of 1 to 19 bytes would need bytes past the count: refused like an empty one.
  if (bytes.size() < kReplyFrameBytes) return {ReplyVerdict::TooShort, std::nullopt};
  std::optional<ReplyFrame> frame = ParseReplyFrame(bytes);
  if (!frame) return {ReplyVerdict::NoMarker, std::nullopt};
  return {ReplyVerdict::Taken, frame};
}

ReplyVerdict DecodeReply(TObjectRec& object, const std::uint8_t* bytes, std::int32_t count,
                         LocalTime local_now) {
  // Cleared before every test: a refused reply still shows that the link is alive.
  Param(object, device::piLinkFailures).Value = 0.0;
  // Exactly 3.0 here; the output rules below round the mode instead.
  if (double{Param(object, device::piSetMode).Value} == 3.0) return ReplyVerdict::IndependentMode;
  if (count <= 0 || bytes == nullptr) return ReplyVerdict::NoBytes;
  const ReplyReading reading =
      ReadReplyFrame(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(count)));
  if (reading.verdict != ReplyVerdict::Taken) return reading.verdict;
  ApplyReplyFrame(object, *reading.frame, local_now);
  return ReplyVerdict::Taken;
}

void ApplyReplyFrame(TObjectRec& object, const ReplyFrame& frame, LocalTime local_now) {
  const year_month_day host_today{floor<days>(local_now)};
  TParamRec& time = Param(object, device::piTime);
  time.Value = DecodedDeviceClock(frame.year_offset, frame.seconds_left, host_today);
  time.Alarm = 0;

  TParamRec& fault = Param(object, device::piFault);
  fault.Value = static_cast<double>(frame.fault_code);
  fault.Alarm = AlarmByte(frame.fault_code > 0);

  const double commanded_mode = Param(object, device::piSetMode).Value;
  const int reported_mode = frame.mode_outputs & 0x0F;
  TParamRec& mode = Param(object, device::piMode);
  mode.Value = static_cast<double>(reported_mode);
  mode.Alarm = AlarmByte(static_cast<double>(reported_mode) != commanded_mode);

  constexpr std::uint8_t kOutputBits[] = {0x80, 0x40, 0x20};
  // a NaN commands no mode: neither the alarms nor the autonomous copy apply
  const std::optional<std::int64_t> m = device::NearestInteger(commanded_mode);
  for (int i = 0; i < 3; ++i) {
    TParamRec& out = Param(object, device::kOutputParams[i]);
    const double reported = TwoState((frame.mode_outputs & kOutputBits[i]) != 0);
    out.Value = reported;
    out.Alarm = 0;
    TParamRec& commanded = Param(object, device::kSetOutParams[i]);
    // Coordinated and dispatcher control: an output in alarm while it differs from its command.
    if (m && (*m == 1 || *m == 2)) out.Alarm = AlarmByte(reported != double{commanded.Value});
    // Autonomous control: the commanded states follow the reported ones.
    if (m && *m == 0) commanded.Value = reported;
  }

  // 1.0 is a date-time long past: the next request falls due at once.
  Pack0(object).LastExchange = frame.repoll_flag != 0 ? 1.0 : ToDateTime(local_now);

  for (const Check& check : kChecks)
    Param(object, check.param).Value = TwoState((frame.checks & check.mask) != 0);
  for (const Check& check : kChecks) SetCheckAlarm(object, check);

  switch (reported_mode) {
    case 0:
      object.ModeColor = kGreen;
      break;
    case 1:
      object.ModeColor = kBlue;
      break;
    case 2:
      object.ModeColor = kCyan;
      break;
    default:
      break;  // other modes keep the last colour
  }
  // Outputs 1 and 2 only: output 3 does not colour the tile.
  object.OutputColor = (frame.mode_outputs & 0xC0) != 0 ? kYellow : 0;

  Param(object, device::piTamper).Value = TwoState((frame.tamper_flags & 0x01) != 0);
  SetTamperAlarm(object);
}

}  // namespace toran::exchange
