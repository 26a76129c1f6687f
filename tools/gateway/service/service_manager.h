#pragma once
// What the service manager hears from the gateway: systemd's notify protocol, through
// libsystemd's sd_notify, on the socket that NOTIFY_SOCKET names (nothing at all when it names
// none, as on a terminal). READY=1 once the lines are opened and the servers listen; STATUS=
// with the counts whenever they change; RELOADING=1 while the site file is read again;
// STOPPING=1 at the end; and WATCHDOG=1 from the loop at half the period that WATCHDOG_USEC
// asks for, so that a loop that hangs (or a process that is stopped) goes silent and the
// manager restarts it. Everything runs on the loop thread.
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace toran::gateway::service {

// What STATUS= tells.
struct ServiceCounts {
  std::size_t cabinets = 0, online = 0;  // online: no no-link fault
  std::size_t clients = 0;               // Modbus clients connected
  enum class Broker { kNone, kConnected, kDisconnected } broker = Broker::kNone;
  bool operator==(const ServiceCounts&) const = default;
};

// "2 of 3 cabinets online, 1 Modbus client, MQTT broker connected".
std::string StatusText(const ServiceCounts& counts);

class ServiceManager {
 public:
  // counts: asked on the loop thread each second and whenever a status is due.
  ServiceManager(asio::io_context& context, std::function<ServiceCounts()> counts);
  ~ServiceManager();
  ServiceManager(const ServiceManager&) = delete;
  ServiceManager& operator=(const ServiceManager&) = delete;

  // READY=1 with the first status; the watchdog's beats and the status updates start.
  void Ready();
  // RELOADING=1 before the site file is read again, READY=1 after it was taken or refused.
  void Reloading();
  void Reloaded();
  // STOPPING=1; the beats stop.
  void Stopping();

  // The watchdog period the manager asked for; zero: none.
  std::chrono::microseconds watchdog() const { return watchdog_; }

 private:
  void Schedule();
  void Beat();
  void Send(const std::string& state);
  std::string Status();

  std::function<ServiceCounts()> counts_;
  asio::steady_timer timer_;
  std::chrono::microseconds watchdog_{0};
  std::chrono::steady_clock::duration period_{};
  std::string last_status_;
  bool running_ = false;
};

}  // namespace toran::gateway::service
