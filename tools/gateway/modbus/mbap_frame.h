#pragma once
// Where one Modbus TCP request ends in the bytes a client has sent: the MBAP header (transaction,
// protocol 0, length, unit) says how many bytes follow it. Bytes that cannot start a request
// (another protocol, a length below 2 or above 254, the most a PDU and its unit take) are no
// Modbus TCP at all: the connection is closed rather than searched for a next header.
#include <cstddef>
#include <cstdint>
#include <span>

namespace toran::gateway::modbus {

inline constexpr std::size_t kMbapHeader = 7;
inline constexpr std::size_t kMaxRequest = 260;

enum class FrameStatus { kNeedMore, kWhole, kGarbage };

struct FrameCheck {
  FrameStatus status = FrameStatus::kNeedMore;
  std::size_t length = 0;  // kWhole: the request's bytes from the start
};

inline FrameCheck CheckFrame(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kMbapHeader) return {};
  const unsigned protocol = static_cast<unsigned>(bytes[2] << 8 | bytes[3]);
  const unsigned length = static_cast<unsigned>(bytes[4] << 8 | bytes[5]);  // the unit and the PDU
  if (protocol != 0 || length < 2 || length > 254) return {FrameStatus::kGarbage, 0};
  const std::size_t whole = 6 + length;
  if (bytes.size() < whole) return {};
  return {FrameStatus::kWhole, whole};
}

}  // namespace toran::gateway::modbus
