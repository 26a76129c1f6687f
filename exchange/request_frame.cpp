#include "exchange/request_frame.h"

#include "exchange/byte_order.h"

namespace toran::exchange {

std::string_view RequestFaultText(RequestFault fault) {
  switch (fault) {
    case RequestFault::kTooShort:
      return "too short for a request";
    case RequestFault::kLengthMismatch:
      return "length bytes disagree with the bytes received";
    case RequestFault::kNoMarker:
      return "no marker 0x22 before the clock";
    case RequestFault::kBadFiller:
      return "filler byte 0 or closing byte 1 wrong";
  }
  return "unknown";
}

ParsedRequest ParseRequest(std::span<const std::uint8_t> frame) {
  constexpr std::size_t kFrameWithoutAddress = 13;
  ParsedRequest out;
  if (frame.size() < kFrameWithoutAddress) return {std::nullopt, RequestFault::kTooShort};
  const std::size_t length = frame[1];
  // With a 3-byte address the frame has 16 bytes, so byte 0 must be 15 and byte 1 must be 3. The
  // sum is wider than a byte: 255 stands for 256 bytes and does not wrap to 0.
  if (frame[0] + 1u != frame.size() || length + kFrameWithoutAddress != frame.size())
    return {std::nullopt, RequestFault::kLengthMismatch};
  // The length tests above make every field below lie within the frame.
  const auto block = frame.subspan(2 + length);  // object number onwards
  // Block offsets are frame offsets less 2 + length.
  if (block[3] != 0x22) return {std::nullopt, RequestFault::kNoMarker};
  if (block[2] != 0 || block[10] != 1) return {std::nullopt, RequestFault::kBadFiller};
  Request r;
  r.address.assign(reinterpret_cast<const char*>(frame.data() + 2), length);
  r.number = exchange::u16le(block, 0).value_or(0);
  r.seconds_left = exchange::u32le(block, 4).value_or(0);
  r.year_offset = block[8];
  r.mode_outputs = block[9];
  out.request = r;
  return out;
}

}  // namespace toran::exchange
