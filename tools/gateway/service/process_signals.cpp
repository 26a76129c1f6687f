/*
 * Keeps one asynchronous wait pending on the signal set; each signal goes on the loop thread to
 * the stored handler or to the log, and the wait is then armed again.
 */
#include "tools/gateway/service/process_signals.h"

#include <csignal>

#include "tools/gateway/log_texts.h"

namespace toran::gateway::service {

ProcessSignals::ProcessSignals(asio::io_context& context,
                               std::function<void(const std::string&)> log)
    : signals_(context, SIGHUP, SIGUSR1, SIGUSR2), log_(std::move(log)) {
  signals_.add(SIGALRM);  // asio's constructor takes at most three
  Wait();
}

void ProcessSignals::Wait() {
  signals_.async_wait([this](const asio::error_code& ec, int number) {
    if (ec) return;  // the loop is going
    if (number == SIGHUP) {
      if (hang_up_)
        hang_up_();
      else
        log_(Say(LogText::kNothingToReload));
    } else {
      const char* name = number == SIGUSR1 ? "SIGUSR1" : number == SIGUSR2 ? "SIGUSR2" : "SIGALRM";
      log_(Say(LogText::kSignalIgnored, {name}));
    }
    // One async_wait delivers one signal, so without this call later ones would be caught but not
    // acted on.
    Wait();
  });
}

}  // namespace toran::gateway::service
