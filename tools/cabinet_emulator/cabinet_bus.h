#pragma once
// The cabinets the standalone emulator serves on one line or port, each answering its own
// address as a cabinet on a multi-drop bus does, and the dispatcher's controls that tell them
// what to do. Every frame received and sent is logged with the host simulator's decoder.
// Platform-neutral: the caller passes the time text and does the I/O.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cabinet/cabinet_model.h"
#include "host/site_config.h"

namespace toran::cabinet_emulator {

class CabinetBus {
 public:
  // Cabinets with the same address would answer each other's requests: an error, in *error.
  static std::unique_ptr<CabinetBus> Make(const std::vector<host::ObjectConfig>& objects,
                                          std::string* error);

  struct Outcome {
    std::optional<cabinet::Frame> reply;  // to be sent back on the line the request came from
    std::vector<std::string> log;  // the log lines of this frame
  };
  // One frame from the line; from names where it came from ("serial /dev/ttyUSB0").
  Outcome Take(std::span<const std::uint8_t> frame, std::string_view time, std::string_view from);

  // A control line, "KEY [NUMBER]" (a key of kCabinetKeys and the cabinet's object number, which
  // may be left out when there is one cabinet). Returns what was done, or why not.
  std::string Control(std::string_view line);

  std::size_t size() const { return cabinets_.size(); }

 private:
  struct Cabinet {
    host::ObjectConfig config;
    std::string label;  // "#2 Name"
    cabinet::CabinetModel emulator;
  };
  std::vector<Cabinet> cabinets_;
};

}  // namespace toran::cabinet_emulator
