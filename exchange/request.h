#pragma once
// Request building: on each of the host's offers to send, bring the commanded values up to date
// (schedule, external command), decide whether a request is due and, when it is, write the
// RequestFrame into the host's buffer and count the request as unanswered.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "exchange/clocks.h"
#include "exchange/schedule_reader.h"
#include "host_interface/host_records.h"

namespace toran::exchange {

// Frames carry addresses of up to 243 bytes: FrameLength (one byte) holds N - 1 = L + 12.
inline constexpr std::size_t kMaxAddressLength = 243;
inline constexpr std::size_t kMaxRequestFrame = kMaxAddressLength + 13;  // 256

enum class RequestOutcome {
  Sent,                // a frame of *length bytes is in the buffer: the export returns -1
  NotDue,              // no test made a request due
  IndependentMode,     // piSetMode.Value is exactly 3.0: ExchangeEnabled set to 0, nothing else
  AddressTooLong,      // due, but the address has more than 243 bytes or no zero byte in its 256
  NoBuffer,            // due, but the host gave no buffer or no length variable
  ScheduleUnopenable,  // the schedule file exists but cannot be opened: nothing after it ran
};

struct RequestResult {
  RequestOutcome outcome = RequestOutcome::NotDue;
  std::uint32_t system_error = 0;  // the open's error code with ScheduleUnopenable
};

// The schedule step of a request, so that a request can be built with or without a file system.
class CommandSchedule {
 public:
  virtual ScheduleResult Apply(TObjectRec& object, StandardClock& clock) = 0;

 protected:
  ~CommandSchedule() = default;
};

// Follows the object's schedule file through a file system.
class FileSchedule final : public CommandSchedule {
 public:
  explicit FileSchedule(ScheduleFileSystem& files) : files_(files) {}
  ScheduleResult Apply(TObjectRec& object, StandardClock& clock) override {
    return ApplySchedule(object, clock, files_);
  }

 private:
  ScheduleFileSystem& files_;
};

// No schedule at all: for a host without files, and for measuring the request alone.
class NoSchedule final : public CommandSchedule {
 public:
  ScheduleResult Apply(TObjectRec&, StandardClock&) override { return {}; }
};

// The whole of one offer to send, as the export gets it: buffer is the host's variable holding
// the address of its output buffer (room for 256 bytes), length its frame-length variable; only
// a Sent outcome writes either. Each clock is read at most once, and local standard time only
// when the schedule or the frame needs it (the schedule and the frame share that reading).
RequestResult BuildRequest(TObjectRec& object, std::uint8_t* const* buffer, std::int32_t* length,
                           ExchangeClocks& clocks, CommandSchedule& schedule);

// The address length L: the bytes before the first zero byte of the 256, or nothing when there
// is no zero byte.
std::optional<std::size_t> AddressLength(const TObjectRec& object);

// The ModeOutputs byte of the commanded mode and outputs.
std::uint8_t CommandedModeOutputs(const TObjectRec& object);

// Writes the RequestFrame for an address of up to 243 bytes into out (room for
// address.size() + 13 bytes) and returns its length N.
std::size_t WriteRequestFrame(std::span<std::uint8_t> out, std::span<const std::uint8_t> address,
                              std::int16_t number, std::chrono::sys_seconds local_standard,
                              std::uint8_t mode_outputs);

}  // namespace toran::exchange
