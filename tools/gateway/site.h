#pragma once
// STAND-IN until the gateway's host loop is merged: the Site's interface as the two servers of
// the gateway share it, with no implementation. The host loop's own site.h replaces this file.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <asio/io_context.hpp>

namespace toran::gateway {

struct CabinetSnapshot {
  int number = 0;                 // the object's number
  std::string name;               // UTF-8
  int unit = 0;                   // Modbus unit id
  std::array<double, 24> values;  // the records' Value, by parameter index piTime..piTamper
  std::array<bool, 24> alarms;
  std::array<std::string, 24> texts;  // what GetParam renders, converted to UTF-8
  std::uint32_t mode_color = 0;   // the host's 0x00BBGGRR
  bool online = false;            // the link: false while the no-link fault stands
  double last_exchange = 0;       // TPackRec.LastExchange (host date-time, local time)
  int requests = 0, replies = 0;  // counted by the gateway
};

struct CabinetCommand {
  std::optional<int> mode;                    // 0..3
  std::optional<std::array<int, 3>> outputs;  // each 0 or 1
};

enum class CommandRefusal { kNone, kUnknownCabinet, kOutOfRange, kReadOnly };

class Site {
 public:
  asio::io_context& context();
  std::vector<int> Numbers() const;            // the cabinets, in configuration order
  CabinetSnapshot Snapshot(int number) const;  // precondition: a known number
  // Acts as the control window's write does: the next request carries it.
  CommandRefusal Command(int number, const CabinetCommand& command);
  // Called on the loop thread after each tick, once per cabinet whose snapshot changed.
  void OnChange(std::function<void(const CabinetSnapshot&)> listener);
  bool read_only() const;
};

}  // namespace toran::gateway
