/*
 * Builds the plan from the section just read, then puts back the running value of each setting
 * that must wait for a restart. A setting that is not compared here is therefore taken from the
 * file without a log line. Nothing is applied here: the caller gets the merged section and the
 * lines to log.
 */
#include "tools/gateway/service/reload_plan.h"

#include "tools/gateway/log_texts.h"

namespace toran::gateway::service {

namespace {

std::string Listen(const GatewayConfig& c) {
  return c.listen_host + ":" + std::to_string(c.listen_port);
}

std::string Shown(const std::string& path) {
  return path.empty() ? std::string("none") : path;
}

}  // namespace

ReloadPlan PlanReload(const GatewayConfig& running,
                      const std::optional<mqtt::MqttSettings>& running_mqtt,
                      const GatewayConfig& read,
                      const std::optional<mqtt::MqttSettings>& read_mqtt) {
  ReloadPlan plan;
  plan.gateway = read;
  // Compares the values as the log shows them. With port 502 running and 1502 in the file the
  // texts differ, so one line is added and restore puts 502 back into the plan.
  const auto keep = [&](const char* key, const std::string& now, const std::string& file,
                        const auto& restore) {
    if (now == file) return;
    plan.kept.push_back(Say(LogText::kReloadNeedsRestart, {key, file, now}));
    restore();
  };
  GatewayConfig& g = plan.gateway;
  // Host and port are judged as one text, so a change of both gives a single line.
  keep("listen", Listen(running), Listen(read), [&] {
    g.listen_host = running.listen_host;
    g.listen_port = running.listen_port;
  });
  keep("state_folder", Shown(running.state_folder), Shown(read.state_folder),
       [&] { g.state_folder = running.state_folder; });
  keep("schedule_folder", Shown(running.schedule_folder), Shown(read.schedule_folder),
       [&] { g.schedule_folder = running.schedule_folder; });
  keep("journal", Shown(running.journal), Shown(read.journal),
       [&] { g.journal = running.journal; });
  keep("journal_max_age", std::to_string(running.journal_max_age_days),
       std::to_string(read.journal_max_age_days),
       [&] { g.journal_max_age_days = running.journal_max_age_days; });
  keep("journal_max_events", std::to_string(running.journal_max_events),
       std::to_string(read.journal_max_events),
       [&] { g.journal_max_events = running.journal_max_events; });
  // The MQTT settings as one: a secret among them is never shown.
  if (running_mqtt != read_mqtt)
    plan.kept.push_back(running_mqtt ? Say(LogText::kReloadMqttNeedsRestart, {running_mqtt->url})
                                     : Say(LogText::kReloadMqttNeedsRestartNone));
  // Restored even when the parsed settings are equal, since these are the section's own unparsed
  // lines.
  g.mqtt = running.mqtt;
  return plan;
}

}  // namespace toran::gateway::service
