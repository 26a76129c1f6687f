#pragma once
// The running gateway: its parts, its threads and their order, in one place.
//   - the loop thread, the caller's (Run): the host loop's ticks, the Modbus server, the MQTT
//     client and its connection to the broker, all on one asio::io_context;
//   - the lines' I/O thread, owned by the Site (host::Lines): started by Start, joined by Stop.
// Stop's order: the Modbus clients disconnected and no more taken; the MQTT client's goodbye
// (the gateway's offline published and acknowledged, at most 3 s) while the cabinets can
// still take a command; the Site (every line closed, the lines' thread joined); the loop
// last. No thread is detached: each ends before what it uses goes.
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>
#include <utility>
#include <chrono>
#include <optional>
#include <string>

#include <asio/io_context.hpp>

#include "tools/gateway/journal/event_journal.h"
#include "tools/gateway/modbus/modbus_server.h"
#include "tools/gateway/mqtt/cabinet_source.h"
#include "tools/gateway/mqtt/mqtt_client.h"
#include "tools/gateway/service/service_manager.h"
#include "tools/gateway/site.h"
#include "tools/gateway/schedules/schedule_desk.h"
#include "tools/gateway/service/site_file.h"

namespace toran::gateway::service {

class Gateway {
 public:
  // log: one line an event, from the loop thread; exchange_log: null for none.
  Gateway(SiteFile file, std::function<void(const std::string&)> log, std::FILE* exchange_log);
  ~Gateway();
  Gateway(const Gateway&) = delete;
  Gateway& operator=(const Gateway&) = delete;

  // The Modbus port listening, the lines opened, the MQTT client started; false (the reason
  // logged, everything stopped again) when one of them cannot start.
  bool Start();
  // The loop, on this thread, until Stop.
  void Run();
  // In the order above; on the loop thread (a signal's handler), or before or after Run.
  void Stop();
  asio::io_context& context() { return context_; }
  // What the service manager's status tells, on the loop thread.
  ServiceCounts Counts() const;
  // The site file as read again, taken while running (Site::Apply, reload_plan.h): cabinets
  // added, removed or changed, lines that stay open, the Modbus clients and the MQTT session
  // kept. A file with mistakes changes nothing, and each mistake is logged as --check gives
  // it. Empty: taken; else why not, in a few words. On the loop thread.
  std::string Reload(SiteFile file);
  // What the management request "reload" does (the caller reads the file and tells the
  // service manager, as SIGHUP does); until set, the request is refused.
  void OnReloadRequest(std::function<std::string()> reload) { reload_ = std::move(reload); }

 private:
  // The schedules, groups, journal, management requests and discovery of the MQTT client;
  // false (the reason logged) when the journal or the schedule folder cannot be opened.
  bool PrepareCentre(mqtt::CentreParts& parts);

  std::function<void(const std::string&)> log_;
  std::optional<mqtt::MqttSettings> mqtt_settings_;  // taken from the file before the Site
  // Of the site file, for the centre: the objects' schedule files and groups.
  std::vector<std::pair<int, std::string>> schedule_paths_;
  std::vector<std::pair<std::string, std::vector<int>>> groups_;
  std::string configuration_;  // the [gateway] section as --check prints it, secrets blanked
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::optional<schedules::ScheduleDesk> desk_;
  std::unique_ptr<journal::EventJournal> journal_;
  asio::io_context context_;
  Site site_;
  modbus::ModbusServer server_;
  mqtt::SiteCabinets<Site> cabinets_;
  std::unique_ptr<mqtt::MqttClient> mqtt_;
  std::function<std::string()> reload_;
  bool stopped_ = false;
};

}  // namespace toran::gateway::service
