#pragma once
// A request frame as the cabinet receives it: length byte, address, object number, a zero
// byte, the clock-and-command block (marker 0x22, SecondsLeft, YearOffset, ModeOutputs) and
// the closing byte 1. The cabinet checks every byte it relies on before it acts on a frame.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace toran::exchange {

struct Request {
  std::string address;       // the address bytes, without a terminating zero
  std::uint16_t number = 0;  // the object number, as sent (low byte first)
  std::uint32_t seconds_left = 0;
  std::uint8_t year_offset = 0;
  std::uint8_t mode_outputs = 0;

  int Mode() const { return mode_outputs & 0x0F; }
  // Output 1 in bit 7, output 2 in bit 6, output 3 in bit 5.
  bool Output(int i) const { return (mode_outputs & (0x80 >> i)) != 0; }
};

// Why a frame is not a request the cabinet takes.
enum class RequestFault {
  kTooShort,        // fewer than the 13 bytes of a frame with an empty address
  kLengthMismatch,  // the length byte or the address length disagrees with the bytes received
  kNoMarker,        // the clock-and-command block does not start with 0x22
  kBadFiller,       // the zero byte before the marker or the closing byte 1 is wrong
};

std::string_view RequestFaultText(RequestFault fault);

struct ParsedRequest {
  std::optional<Request> request;                // set when the frame was taken
  RequestFault fault = RequestFault::kTooShort;  // why not, when it was not
};

ParsedRequest ParseRequest(std::span<const std::uint8_t> frame);

}  // namespace toran::exchange
