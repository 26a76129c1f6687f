#include "tools/gateway/service/service_manager.h"

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <cstdint>

#include "tools/gateway/log_texts.h"

namespace toran::gateway::service {

namespace {

std::string Counted(std::size_t n, LogText one, LogText many) {
  return Say(n == 1 ? one : many, {std::to_string(n)});
}

}  // namespace

std::string StatusText(const ServiceCounts& c) {
  std::string text =
      Say(LogText::kStatus,
          {std::to_string(c.online),
           Counted(c.cabinets, LogText::kStatusCabinet, LogText::kStatusCabinets),
           Counted(c.clients, LogText::kStatusClient, LogText::kStatusClients)});
  if (c.broker == ServiceCounts::Broker::kConnected) text += Say(LogText::kStatusBrokerConnected);
  if (c.broker == ServiceCounts::Broker::kDisconnected)
    text += Say(LogText::kStatusBrokerDisconnected);
  return text;
}

ServiceManager::ServiceManager(asio::io_context& context, std::function<ServiceCounts()> counts)
    : counts_(std::move(counts)), timer_(context) {
  std::uint64_t usec = 0;
  // Not unset: the manager's variables stay for a gateway that is restarted in place.
  if (sd_watchdog_enabled(0, &usec) > 0) watchdog_ = std::chrono::microseconds(usec);
  // The status each second; the beats twice per watchdog period, as sd_watchdog_enabled(3)
  // advises, so that one late beat does not yet count as a hang.
  period_ = std::chrono::seconds(1);
  if (watchdog_.count() > 0)
    period_ = std::min<std::chrono::steady_clock::duration>(period_, watchdog_ / 2);
}

ServiceManager::~ServiceManager() = default;

void ServiceManager::Ready() {
  running_ = true;
  Send("READY=1\n" + Status());
  Schedule();
}

void ServiceManager::Reloading() {
  // MONOTONIC_USEC lets a newer manager tell this reload from the next one.
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  Send("RELOADING=1\nMONOTONIC_USEC=" + std::to_string(now.count()));
}

void ServiceManager::Reloaded() {
  last_status_.clear();  // the counts are told again, whatever they are
  Send("READY=1\n" + Status());
}

void ServiceManager::Stopping() {
  running_ = false;
  timer_.cancel();
  Send("STOPPING=1");
}

void ServiceManager::Schedule() {
  timer_.expires_after(period_);
  timer_.async_wait([this](const asio::error_code& ec) {
    if (!ec && running_) Beat();
  });
}

void ServiceManager::Beat() {
  std::string state;
  if (watchdog_.count() > 0) state = "WATCHDOG=1";
  if (const std::string status = Status(); !status.empty())
    state += (state.empty() ? "" : "\n") + status;
  if (!state.empty()) Send(state);
  Schedule();
}

// "STATUS=..." when the counts changed since the last one sent; empty otherwise.
std::string ServiceManager::Status() {
  const std::string text = StatusText(counts_());
  if (text == last_status_) return "";
  last_status_ = text;
  return "STATUS=" + text;
}

void ServiceManager::Send(const std::string& state) {
  // Nothing to do without a manager; a failed send is not the gateway's failure either.
  sd_notify(0, state.c_str());
}

}  // namespace toran::gateway::service
