/*
 * Turns exchange frames into readable log text. The two describing functions parse the raw bytes
 * first and return the reason in place of the fields when that fails. LogLine then joins such
 * texts with the time, object and direction given by its caller.
 */
#include "host/exchange_log.h"

#include <cstdio>

#include "exchange/reply.h"
#include "cabinet/cabinet_model.h"
#include "exchange/request_frame.h"
#include "exchange/device_year_moment.h"

namespace toran::host {
namespace {

std::string OutputsText(bool o1, bool o2, bool o3) {
  return std::string{o1 ? '1' : '0', ' ', o2 ? '1' : '0', ' ', o3 ? '1' : '0'};
}

// A device-year clock: the moment and the year.
std::string ClockText(std::uint64_t seconds_gone, std::uint8_t year_offset) {
  // The narrowing below loses nothing, because larger counts have already left here.
  if (seconds_gone >= exchange::kYearSeconds)
    return "beyond the year " + std::to_string(2000 + year_offset);
  return exchange::MomentText(static_cast<std::uint32_t>(seconds_gone)) + "/" +
         std::to_string(2000 + year_offset);
}

}  // namespace

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string out;
  char hex[4];
  for (const std::uint8_t b : bytes) {
    std::snprintf(hex, sizeof hex, "%02X", b);
    if (!out.empty()) out += ' ';
    out += hex;
  }
  return out;
}

// With 31622399 seconds left, 0 are gone. A larger count would go below zero when subtracted, so
// it becomes kYearSeconds, which ClockText shows as beyond the year.
std::string DescribeRequest(std::span<const std::uint8_t> frame) {
  const exchange::ParsedRequest parsed = exchange::ParseRequest(frame);
  if (!parsed.request) return "not a request: " + std::string(RequestFaultText(parsed.fault));
  const exchange::Request& r = *parsed.request;
  // The request counts the seconds left from 31622399.
  const std::uint64_t gone = r.seconds_left <= exchange::kYearSeconds - 1
                                 ? exchange::kYearSeconds - 1 - r.seconds_left
                                 : exchange::kYearSeconds;
  // The number is shown as signed 16-bit: the bits FFFF read as -1.
  return "address \"" + r.address + "\" number " +
         std::to_string(static_cast<std::int16_t>(r.number)) + " clock " +
         ClockText(gone, r.year_offset) + " mode " + std::to_string(r.Mode()) + " outputs " +
         OutputsText(r.Output(0), r.Output(1), r.Output(2));
}

std::string DescribeReply(std::span<const std::uint8_t> frame) {
  const exchange::ReplyReading reading = exchange::ReadReplyFrame(frame);
  if (reading.verdict == exchange::ReplyVerdict::NoMarker) return "no marker 0x22 at byte 5";
  if (!reading.frame) return "shorter than a reply";
  const exchange::ReplyFrame* f = &*reading.frame;
  // A reply counts down from kYearSeconds itself, one more than a request does: that many left
  // means 0 gone, and 0 left reads as beyond the year.
  const std::uint64_t gone = static_cast<std::uint32_t>(exchange::kYearSeconds - f->seconds_left);
  std::string checks;
  for (int phase = 0; phase < 3; ++phase) {
    checks += phase == 0 ? "A:" : phase == 1 ? " B:" : " C:";
    // Four bits per phase, lowest first: 0x01F gives A:1111 B:1000 C:0000.
    for (int bit = 0; bit < 4; ++bit) checks += (f->checks >> (4 * phase + bit) & 1) ? '1' : '0';
  }
  // Mode is the low half of the byte and output 1 the top bit: 0xA2 reads as mode 2, outputs 1 0
  // 1.
  return "clock " + ClockText(gone, f->year_offset) + " mode " +
         std::to_string(f->mode_outputs & 0x0F) + " outputs " +
         OutputsText(f->mode_outputs & 0x80, f->mode_outputs & 0x40, f->mode_outputs & 0x20) +
         " fault " + std::to_string(f->fault_code) + " checks " + checks + " tamper " +
         ((f->tamper_flags & 1) != 0 ? "1" : "0") + " repoll " + (f->repoll_flag != 0 ? "1" : "0");
}

std::string LogLine(std::string_view time, std::string_view object, std::string_view direction,
                    std::span<const std::uint8_t> bytes, std::string_view fields,
                    std::string_view verdict) {
  std::string line = std::string(time) + "  " + std::string(object) + "  " + std::string(direction);
  // An empty part is left out together with its separator.
  if (!bytes.empty()) line += "  " + std::to_string(bytes.size()) + " bytes: " + HexBytes(bytes);
  if (!fields.empty()) line += " | " + std::string(fields);
  if (!verdict.empty()) line += " | " + std::string(verdict);
  return line;
}

}  // namespace toran::host
