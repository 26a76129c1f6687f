#pragma once
// The connection to the broker (libmosquitto) on a network thread of its own, so that the
// loop thread, its lines and its Modbus clients never wait for the broker:
//   - a persistent session (clean session off) under the client id, so that the broker keeps
//     the command subscription and the commands of QoS 1 published while the gateway is away;
//   - the last will "offline" (retained) on the gateway's status topic; on every connection
//     "online" there and the subscription to <prefix>/+/set, renewed each time;
//   - a lost or refused connection tried again after a growing delay (1 s doubling to 60 s),
//     each failure logged with its reason;
//   - on Stop, "offline" published and acknowledged, then a clean disconnection.
// The events are called on the network thread; their receiver passes them to its own thread.
// Publish may be called from any thread. The password is handed to the library only.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tools/gateway/mqtt/mqtt_settings.h"
#include "tools/gateway/mqtt/topics.h"

struct mosquitto;
struct mosquitto_message;

namespace toran::gateway::mqtt {

using LogLine = std::function<void(const std::string&)>;

struct ConnectionEvents {
  std::function<void()> connected;  // the gateway's "online" and the subscription are sent
  std::function<void()> lost;       // after connected: the connection is gone
  std::function<void(std::string topic, std::string payload, bool retained)> message;
};

class MqttConnection {
 public:
  // log is called from the network thread and the caller's, one call at a time.
  MqttConnection(MqttSettings settings, Topics topics, ConnectionEvents events, LogLine log);
  ~MqttConnection();
  MqttConnection(const MqttConnection&) = delete;
  MqttConnection& operator=(const MqttConnection&) = delete;

  // Sets the library up and starts the network thread. The reason when the library refuses
  // the settings (a TLS file it cannot use, say); empty when started.
  std::string Start();
  // Queues a message; false when the library refuses it (it is then logged).
  bool Publish(const std::string& topic, const std::string& payload, bool retain);
  // "offline" on the gateway's status topic when connected, a clean disconnection, the thread
  // ended: all within bound. A thread held up longer (in a connection attempt to an address
  // that does not answer) is left to the process's exit.
  void Stop(std::chrono::milliseconds bound = std::chrono::seconds(3));

 private:
  struct Destroy {
    void operator()(mosquitto* m) const;
  };
  static void OnConnect(mosquitto*, void* self, int rc, int flags);
  static void OnDisconnect(mosquitto*, void* self, int rc);
  static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
  static void OnPublish(mosquitto*, void* self, int mid);
  static void OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
  static void OnLibraryLog(mosquitto*, void* self, int level, const char* text);
  std::string TakeLibraryError();
  void Run();
  void Log(const std::string& line);
  void Pause(std::chrono::milliseconds how_long);  // ends early on Stop
  void SayGoodbye(std::chrono::steady_clock::time_point deadline);

  MqttSettings settings_;
  Topics topics_;
  ConnectionEvents events_;
  LogLine log_;
  std::mutex log_mutex_;
  std::unique_ptr<mosquitto, Destroy> mosq_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;  // under mutex_
  bool finished_ = false;  // under mutex_
  std::atomic<bool> stop_requested_{false};
  std::chrono::steady_clock::time_point stop_deadline_;  // under mutex_
  std::atomic<bool> session_up_{false};                  // CONNACK taken, not yet lost
  std::atomic<bool> reset_delay_{false};
  std::mutex library_error_mutex_;
  std::string library_error_;  // the library's last error message (OpenSSL's reason, say)
  std::string refusal_;        // the broker's reason for refusing the last CONNECT; network thread
  std::atomic<int> goodbye_mid_{-1};
  std::atomic<bool> goodbye_acknowledged_{false};
  std::atomic<bool> disconnected_{false};
};

}  // namespace toran::gateway::mqtt
