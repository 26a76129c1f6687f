#pragma once
// The signals that must not end the gateway, taken on its asio loop so that what they do runs
// on the loop thread with everything else:
//   SIGHUP            the reload's signal: it does what OnHangUp set (main: the site file read
//                     again); until then it is logged and nothing changes;
//   SIGUSR1, SIGUSR2,
//   SIGALRM           logged and otherwise ignored (by default each would end the process).
// SIGINT and SIGTERM are not among them: they stop the gateway.
#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#include <functional>
#include <string>

namespace toran::gateway::service {

class ProcessSignals {
 public:
  ProcessSignals(asio::io_context& context, std::function<void(const std::string&)> log);
  ProcessSignals(const ProcessSignals&) = delete;
  ProcessSignals& operator=(const ProcessSignals&) = delete;

  // What SIGHUP does from now on, called on the loop thread.
  void OnHangUp(std::function<void()> handler) { hang_up_ = std::move(handler); }

 private:
  void Wait();

  asio::signal_set signals_;
  std::function<void(const std::string&)> log_;
  std::function<void()> hang_up_;
};

}  // namespace toran::gateway::service
