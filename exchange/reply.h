#pragma once
// Reply decoding: the cabinet's ReplyFrame into pack 0's parameters, alarms, the object's two
// colours and LastExchange. Validation and decoding are separate steps; neither reads a byte
// past the count it was given.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "exchange/clocks.h"
#include "host_interface/host_records.h"

namespace toran::exchange {

// The bytes of a reply that are read: offsets 0 to 19.
inline constexpr std::size_t kReplyFrameBytes = 20;
inline constexpr std::uint8_t kClockBlockMarker = 0x22;

// Why a reply was taken or refused.
enum class ReplyVerdict {
  Taken,
  IndependentMode,  // piSetMode.Value is exactly 3.0
  NoBytes,          // a count of 0 or less (or no bytes at all)
  TooShort,         // 1 to 19 bytes: refused like an empty reply rather than read past the count
  NoMarker,         // byte 5 is not 0x22
};

// The fields of a ReplyFrame; bytes 0 to 4, 16, 17 and bits the cabinet leaves undefined are
// not kept.
struct ReplyFrame {
  std::uint32_t seconds_left = 0;
  std::uint8_t year_offset = 0;
  std::uint8_t mode_outputs = 0;
  std::uint16_t fault_code = 0;
  std::uint16_t checks = 0;  // bytes 14 and 15: phases A, B, C in groups of four bits
  std::uint8_t tamper_flags = 0;
  std::uint8_t repoll_flag = 0;
};

// The frame's fields, or nothing when the bytes are fewer than 20 or byte 5 is not the marker.
std::optional<ReplyFrame> ParseReplyFrame(std::span<const std::uint8_t> bytes);

// The frame rules' verdict on received bytes (whatever the object's mode): Taken with the
// frame's fields, or why not (NoBytes, TooShort, NoMarker) with no fields.
struct ReplyReading {
  ReplyVerdict verdict = ReplyVerdict::NoBytes;
  std::optional<ReplyFrame> frame;
};
ReplyReading ReadReplyFrame(std::span<const std::uint8_t> bytes);

// The whole of a received reply, as the export gets it: piLinkFailures.Value becomes 0.0 on
// every call; a refused reply writes nothing else. A taken one writes the fields of a decoded
// reply, with local_now as the host's clock (LastExchange and the host-date day correction).
ReplyVerdict DecodeReply(TObjectRec& object, const std::uint8_t* bytes, std::int32_t count,
                         LocalTime local_now);

// Writes a validated frame into the records (the steps after validation).
void ApplyReplyFrame(TObjectRec& object, const ReplyFrame& frame, LocalTime local_now);

}  // namespace toran::exchange
