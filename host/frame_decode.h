#pragma once
// The offline decoder of host_simulator decode: a request or reply frame written in hex, as a
// line sniffer or the exchange log shows it, read into its bytes, told apart and described
// field by field. Platform-neutral.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace toran::host {

enum class FrameKind { kUnknown, kRequest, kReply };

struct HexInput {
  std::vector<std::uint8_t> bytes;
  FrameKind said = FrameKind::kUnknown;  // what a pasted log line called the frame
  std::string error;                     // not empty when the text holds no bytes
};

// Hex bytes separated or not ("0E 02", "0E02", "0x0E,0x02", "0E-02"); a whole exchange-log
// line is taken too: its bytes after "bytes:", its direction as the frame's kind. A run of
// digits is read two by two: an odd run ("130005000") is refused, never padded.
HexInput ReadHex(const std::vector<std::string>& words);

// The replies to object number in a text of the exchange log, in their order: the bytes of
// each "<- reply" line of "#number ".
std::vector<std::vector<std::uint8_t>> RepliesInLog(std::string_view log, int number);

// Which frame the bytes are, and every field of it; or why they are neither. said, when known,
// decides: a reply is then not looked at as a request.
std::string DecodeFrame(std::span<const std::uint8_t> bytes, FrameKind said = FrameKind::kUnknown);

// Why the frame rules refuse the bytes as a reply ("too short: 12 bytes, a reply has 20",
// "no marker 0x22 at byte 5: it holds 0x00"); empty when they would take them.
std::string WhyNotAReply(std::span<const std::uint8_t> bytes);

}  // namespace toran::host
