#pragma once
// The connection to the broker (libmosquitto), driven on the gateway's own loop: the library's
// socket watched by asio, mosquitto_loop_read / loop_write when it is ready, loop_misc every
// second for the keep-alive. It has no thread of its own, so nothing of it outlives its owner,
// and a message goes to the socket in the call that publishes it (no wake-up of another thread).
//   - a persistent session (clean session off) under the client id, so that the broker keeps
//     the command subscription and the commands of QoS 1 and 2 published while the gateway is
//     away;
//   - the last will "offline" (retained) on the gateway's status topic; on every connection
//     "online" there and the subscription to <prefix>/+/set, renewed each time;
//   - the broker's name looked up by asio's resolver, off the loop; the TCP connection and the
//     TLS handshake made without blocking;
//   - a lost or refused connection tried again after a growing delay (1 s doubling to 60 s),
//     each failure logged once with its reason (broker_failure.h);
//   - on Stop, "offline" published and acknowledged, then a clean disconnection, within a bound.
// Everything on the loop thread. The events are called on it too, from within the library's
// calls; what they publish is written when the call returns. The password is handed to the
// library only.
// A standard header before asio's: asio picks its allocator by the standard library's
// configuration, and every file must see the same choice.
#include <cstddef>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/gateway/mqtt/mqtt_settings.h"
#include "tools/gateway/mqtt/reconnect_delay.h"
#include "tools/gateway/mqtt/topics.h"

struct mosquitto;
struct mosquitto_message;

namespace toran::gateway::mqtt {

using LogLine = std::function<void(const std::string&)>;

struct ConnectionEvents {
  std::function<void()> connected;  // the gateway's "online" and the subscription are queued
  std::function<void()> lost;       // after connected: the connection is gone
  std::function<void(std::string_view topic, std::string_view payload, bool retained)> message;
  // The library is done with a message of Publish: acknowledged, or at QoS 0 written.
  std::function<void()> done;
};

class MqttConnection {
 public:
  MqttConnection(asio::io_context& loop, MqttSettings settings, Topics topics,
                 ConnectionEvents events, LogLine log);
  ~MqttConnection();
  MqttConnection(const MqttConnection&) = delete;
  MqttConnection& operator=(const MqttConnection&) = delete;

  // Further subscriptions, renewed at every connection beside the commands'; before Start.
  void AlsoSubscribe(std::vector<std::string> filters) { filters_ = std::move(filters); }
  // Sets the library up and makes the first attempt. The reason when the library refuses the
  // settings (a TLS file it cannot use, say); empty when started.
  std::string Start();
  // Queues a message and writes what the socket takes; false when it is not queued (not
  // connected at QoS 0, or the library refuses it: then logged).
  bool Publish(const std::string& topic, std::string_view payload, bool retain);
  // The messages of Publish in this connection that the library is not yet done with.
  std::size_t unfinished() const { return unfinished_; }
  // Between Hold(true) and Hold(false) the socket gathers what is published into as few TCP
  // segments as it can (TCP_CORK): a batch costs the kernel, and the broker's wake-ups, one
  // send instead of one a message. Hold(false) sends what it holds.
  void Hold(bool hold);
  // "offline" on the gateway's status topic when connected, acknowledged, then a clean
  // disconnection: all within bound, driven here (the loop need not run). Nothing is tried
  // after it. Called on the loop thread, or after the loop has ended.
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
  void Attempt();
  void Connect(const std::string& address);
  // After each call of the library: the socket watched as the library needs, or the end of
  // the connection handled when the call ended it.
  void Follow(int rc, int saved_errno);
  template <class F>
  std::pair<int, int> Call(F f);  // a call of the library: its result and errno
  void Watch();
  bool Readable() const;
  void WaitRead();
  void ReadAll();
  void WaitWrite();
  void Flush();
  void KeepAlive();
  void Ended(int rc, int saved_errno);
  void Failed(const std::string& why);
  void CloseWatch();
  template <class Handler>
  auto Guarded(Handler handler);  // runs handler unless this is gone or stopped
  bool Pump(std::chrono::steady_clock::time_point deadline);  // Stop's own loop, one turn

  asio::io_context& loop_;
  MqttSettings settings_;
  Topics topics_;
  ConnectionEvents events_;
  LogLine log_;
  std::unique_ptr<mosquitto, Destroy> mosq_;
  asio::ip::tcp::resolver resolver_;
  // A duplicate of the library's socket: asio watches its own descriptor, so that the library
  // may close its socket inside any call without asio's watch going stale.
  asio::posix::stream_descriptor watch_;
  unsigned watch_generation_ = 0;  // counts the sockets watched; a stale handler does nothing
  bool write_waiting_ = false;
  bool in_library_ = false;  // within a call of the library: its callbacks may only queue
  asio::steady_timer retry_, keep_alive_;
  std::vector<std::string> addresses_;  // what the last look-up found, tried in turn
  std::size_t next_address_ = 0;
  ReconnectDelay delay_;
  bool stopped_ = false;
  bool accepted_ = false;  // CONNACK taken, not yet lost
  std::chrono::steady_clock::time_point accepted_at_;
  int closed_soon_in_a_row_ = 0;
  std::string refusal_;        // the broker's reason for refusing the last CONNECT
  std::string library_error_;  // the library's last error line
  std::string tls_verify_;     // OpenSSL's verify result of the last handshake, when it refused
  std::vector<std::string> filters_;
  std::map<int, std::string> subscribing_;  // message id -> filter, until the broker answers
  std::size_t unfinished_ = 0;
  int goodbye_mid_ = -1;
  bool goodbye_acknowledged_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace toran::gateway::mqtt
