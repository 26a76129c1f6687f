/*
 * Runs the Modbus server, the site and the optional MQTT client on one asio context. Start must
 * succeed before Run, which blocks in the loop until Stop ends it.
 */
#include "tools/gateway/gateway.h"

#include "tools/gateway/mqtt/local_zone.h"

namespace toran::gateway {

Gateway::Gateway(SiteFile file, std::function<void(const std::string&)> log,
                 std::FILE* exchange_log)
    : log_(std::move(log)),
      mqtt_settings_(file.mqtt),
      site_(context_, std::move(file), log_, exchange_log),
      server_(site_, log_),
      cabinets_(site_) {}

Gateway::~Gateway() {
  Stop();
}

bool Gateway::Start() {
  if (!server_.Start()) return false;
  site_.Start();
  // The MQTT client, when configured, beside the Modbus server on the same loop.
  if (const auto& settings = mqtt_settings_) {
    mqtt_ = std::make_unique<mqtt::MqttClient>(*settings, cabinets_, log_,
                                               &mqtt::SystemLocalOffset);
    if (const std::string error = mqtt_->Start(); !error.empty()) {
      if (log_) log_("mqtt: " + error);
      // The server and the site are already running here; Stop takes them down, and a later Run
      // returns at once.
      Stop();
      return false;
    }
  }
  return true;
}

void Gateway::Run() {
  if (!stopped_) context_.run();
}

void Gateway::Stop() {
  // Lets the destructor call Stop again after an explicit one.
  if (stopped_) return;
  stopped_ = true;
  server_.Stop();
  if (mqtt_) mqtt_->Stop();
  site_.Stop();
  context_.stop();
}

}  // namespace toran::gateway
