#pragma once
// The gateway's MQTT client: every cabinet of the site published, and commands taken, through
// one broker. On the loop thread, beside the host loop and the Modbus server:
//   - at each connection every cabinet's state and status are published (retained), and after
//     that each change the host loop reports, when the message differs from the one published;
//   - while the broker is away nothing is queued for it: the next connection publishes the
//     state as it is then;
//   - each message of the command subscription goes through the CommandHandler; its answer is
//     published and its log line logged.
// Start after the host loop; Stop after the loop thread has ended, before the host loop is
// destroyed (it publishes the gateway's offline and disconnects).
#include <memory>
#include <string>
#include <unordered_map>

#include "tools/gateway/mqtt/cabinet_source.h"
#include "tools/gateway/mqtt/command_handler.h"
#include "tools/gateway/mqtt/messages.h"
#include "tools/gateway/mqtt/mqtt_connection.h"
#include "tools/gateway/mqtt/mqtt_settings.h"

namespace toran::gateway::mqtt {

class MqttClient {
 public:
  MqttClient(const MqttSettings& settings, CabinetSource& site, LogLine log, LocalOffset offset);
  ~MqttClient();
  MqttClient(const MqttClient&) = delete;
  MqttClient& operator=(const MqttClient&) = delete;

  // The reason when the client cannot start (the library refuses a TLS file); empty: started.
  std::string Start();
  void Stop();

 private:
  template <class F>
  void OnLoop(F f);  // runs f on the loop thread, unless the client is gone by then
  void Connected();
  void Lost();
  void Changed(const CabinetSnapshot& cabinet);
  void PublishCabinet(const CabinetSnapshot& cabinet);
  void Command(const std::string& topic, const std::string& payload, bool retained);

  CabinetSource& site_;
  Topics topics_;
  LogLine log_;
  LocalOffset offset_;
  CommandHandler commands_;
  MqttConnection connection_;
  bool connected_ = false;
  // What the broker holds retained for each cabinet, as this connection published it.
  std::unordered_map<int, std::string> state_sent_;
  std::unordered_map<int, bool> online_sent_;
  // Published in this run, for the log line at Stop.
  long long states_ = 0, statuses_ = 0, answers_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace toran::gateway::mqtt
