#include "tools/gateway/mqtt/mqtt_connection.h"

#include <mosquitto.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "tools/gateway/mqtt/messages.h"
#include "tools/gateway/mqtt/reconnect_delay.h"

namespace toran::gateway::mqtt {

namespace {

using namespace std::chrono_literals;

// The library's global state, set up once for the process and kept to its end.
void InitLibraryOnce() {
  static const int once = mosquitto_lib_init();
  (void)once;
}

// A library result as words; errno read at once for the system's failures.
std::string Reason(int rc, int saved_errno) {
  if (rc == MOSQ_ERR_ERRNO) return std::strerror(saved_errno);
  return mosquitto_strerror(rc);
}

// An encrypted key asks for its pass phrase: there is no terminal to ask on.
int NoPassPhrase(char*, int, int, void*) {
  return 0;
}

std::string Seconds(std::chrono::seconds s) {
  return std::to_string(s.count()) + " s";
}

}  // namespace

void MqttConnection::Destroy::operator()(mosquitto* m) const {
  mosquitto_destroy(m);
}

MqttConnection::MqttConnection(MqttSettings settings, Topics topics, ConnectionEvents events,
                               LogLine log)
    : settings_(std::move(settings)),
      topics_(std::move(topics)),
      events_(std::move(events)),
      log_(std::move(log)) {}

MqttConnection::~MqttConnection() {
  Stop();
}

void MqttConnection::Log(const std::string& line) {
  if (!log_) return;
  std::lock_guard lock(log_mutex_);
  log_(line);
}

std::string MqttConnection::Start() {
  InitLibraryOnce();
  // Clean session off: the broker keeps the subscription and the commands queued for it.
  mosq_.reset(mosquitto_new(settings_.client_id.c_str(), false, this));
  if (!mosq_) return std::string("the MQTT library cannot start: ") + std::strerror(errno);
  mosquitto* m = mosq_.get();
  // This program runs the library's loop on a thread of its own and publishes from another.
  mosquitto_threaded_set(m, true);
  mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  mosquitto_int_option(m, MOSQ_OPT_TCP_NODELAY, 1);
  mosquitto_connect_with_flags_callback_set(m, &MqttConnection::OnConnect);
  mosquitto_disconnect_callback_set(m, &MqttConnection::OnDisconnect);
  mosquitto_message_callback_set(m, &MqttConnection::OnMessage);
  mosquitto_publish_callback_set(m, &MqttConnection::OnPublish);
  mosquitto_subscribe_callback_set(m, &MqttConnection::OnSubscribe);
  mosquitto_log_callback_set(m, &MqttConnection::OnLibraryLog);
  const std::string offline = StatusMessage(false);
  int rc = mosquitto_will_set(m, topics_.GatewayStatus().c_str(), static_cast<int>(offline.size()),
                              offline.data(), settings_.qos, true);
  if (rc != MOSQ_ERR_SUCCESS) return "the last will: " + Reason(rc, errno);
  if (!settings_.user.empty()) {
    rc = mosquitto_username_pw_set(
        m, settings_.user.c_str(),
        settings_.password.empty() ? nullptr : settings_.password.c_str());
    if (rc != MOSQ_ERR_SUCCESS) return "the user name: " + Reason(rc, errno);
  }
  if (settings_.tls) {
    const auto file = [](const MqttSettings::File& f) {
      return f.path.empty() ? nullptr : f.path.c_str();
    };
    rc = mosquitto_tls_set(m, file(settings_.ca_file),
                           settings_.ca_file.path.empty() ? kSystemCaFolder : nullptr,
                           file(settings_.cert_file), file(settings_.key_file), &NoPassPhrase);
    if (rc != MOSQ_ERR_SUCCESS) return "TLS: " + Reason(rc, errno);
  }
  thread_ = std::thread([this] { Run(); });
  return "";
}

bool MqttConnection::Publish(const std::string& topic, const std::string& payload, bool retain) {
  if (!mosq_) return false;
  const int rc =
      mosquitto_publish(mosq_.get(), nullptr, topic.c_str(), static_cast<int>(payload.size()),
                        payload.data(), settings_.qos, retain);
  // Not connected at QoS 0: nothing is queued, and the state is sent again at the connection.
  if (rc == MOSQ_ERR_SUCCESS || rc == MOSQ_ERR_NO_CONN) return rc == MOSQ_ERR_SUCCESS;
  Log("mqtt: cannot publish on " + topic + ": " + Reason(rc, errno));
  return false;
}

void MqttConnection::Pause(std::chrono::milliseconds how_long) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, how_long, [this] { return stopping_; });
}

void MqttConnection::Run() {
  mosquitto* m = mosq_.get();
  ReconnectDelay delay;
  bool configured = false;  // the broker's address is stored in the library
  while (!stop_requested_) {
    int rc = configured ? mosquitto_reconnect(m)
                        : mosquitto_connect(m, settings_.host.c_str(), settings_.port,
                                            settings_.keep_alive);
    int saved_errno = errno;
    if (rc != MOSQ_ERR_INVAL && rc != MOSQ_ERR_NOMEM) configured = true;
    if (rc == MOSQ_ERR_SUCCESS) {
      // The CONNECT is on its way; the loop takes the CONNACK, the commands, the acknowledgements.
      refusal_.clear();
      while (!stop_requested_ && (rc = mosquitto_loop(m, 200, 1)) == MOSQ_ERR_SUCCESS) {
      }
      saved_errno = errno;
      if (stop_requested_) break;
    }
    if (reset_delay_.exchange(false)) delay.Reset();
    const bool was_up = session_up_.exchange(false);
    std::string why = !refusal_.empty() ? refusal_ : Reason(rc, saved_errno);
    if (const std::string detail = TakeLibraryError(); !detail.empty()) why += ": " + detail;
    const auto pause = delay.Next();
    if (was_up) {
      if (events_.lost) events_.lost();
      Log("mqtt: the connection to " + settings_.url + " is lost (" + why + "); next try in " +
          Seconds(pause));
    } else {
      Log("mqtt: cannot connect to " + settings_.url + " (" + why + "); next try in " +
          Seconds(pause));
    }
    Pause(pause);
  }
  std::chrono::steady_clock::time_point deadline;
  {
    std::lock_guard lock(mutex_);
    deadline = stop_deadline_;
  }
  if (session_up_) SayGoodbye(deadline);
  std::lock_guard lock(mutex_);
  finished_ = true;
  wake_.notify_all();
}

// "offline" on the gateway's status topic, acknowledged (or written out, at QoS 0), then the
// DISCONNECT, after which the broker drops the last will.
void MqttConnection::SayGoodbye(std::chrono::steady_clock::time_point deadline) {
  mosquitto* m = mosq_.get();
  const std::string offline = StatusMessage(false);
  int mid = 0;
  goodbye_acknowledged_ = false;
  int rc = mosquitto_publish(m, &mid, topics_.GatewayStatus().c_str(),
                             static_cast<int>(offline.size()), offline.data(), settings_.qos, true);
  goodbye_mid_ = mid;
  while (rc == MOSQ_ERR_SUCCESS && !goodbye_acknowledged_ &&
         std::chrono::steady_clock::now() < deadline) {
    rc = mosquitto_loop(m, 50, 1);
  }
  if (!goodbye_acknowledged_) {
    Log("mqtt: the gateway's offline was not acknowledged before the exit (" + Reason(rc, errno) +
        "); the broker publishes the last will");
    return;
  }
  disconnected_ = false;
  rc = mosquitto_disconnect(m);
  while (rc == MOSQ_ERR_SUCCESS && !disconnected_ && std::chrono::steady_clock::now() < deadline)
    rc = mosquitto_loop(m, 50, 1);
  Log("mqtt: disconnected from " + settings_.url + ", the gateway's status offline");
}

void MqttConnection::Stop(std::chrono::milliseconds bound) {
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    stop_deadline_ = std::chrono::steady_clock::now() + bound - std::min(bound / 4, 500ms);
    stop_requested_ = true;
    wake_.notify_all();
    if (!wake_.wait_for(lock, bound, [this] { return finished_; })) {
      lock.unlock();
      Log("mqtt: the network thread is held up (a connection attempt that gets no answer); "
          "leaving it to the exit");
      thread_.detach();
      // The thread still uses the library's instance: it goes with the process.
      (void)mosq_.release();
      return;
    }
  }
  thread_.join();
}

void MqttConnection::OnConnect(mosquitto* m, void* self, int rc, int flags) {
  auto* c = static_cast<MqttConnection*>(self);
  try {
    if (rc != 0) {
      c->refusal_ = std::string("the broker refused: ") + mosquitto_connack_string(rc);
      return;
    }
    c->session_up_ = true;
    c->reset_delay_ = true;
    const std::string online = StatusMessage(true);
    mosquitto_publish(m, nullptr, c->topics_.GatewayStatus().c_str(),
                      static_cast<int>(online.size()), online.data(), c->settings_.qos, true);
    // Renewed at every connection: a broker that lost the session (no persistence, or a
    // restart that dropped it) has forgotten it.
    mosquitto_subscribe(m, nullptr, c->topics_.CommandFilter().c_str(), c->settings_.qos);
    c->Log("mqtt: connected to " + c->settings_.url + " as " + c->settings_.client_id +
           ((flags & 1) ? " (the broker kept the session)" : " (a new session)"));
    if (c->events_.connected) c->events_.connected();
  } catch (...) {
    // Nothing may unwind into the library.
  }
}

void MqttConnection::OnDisconnect(mosquitto*, void* self, int) {
  static_cast<MqttConnection*>(self)->disconnected_ = true;
}

void MqttConnection::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
  auto* c = static_cast<MqttConnection*>(self);
  try {
    if (!c->events_.message || !message || !message->topic) return;
    std::string payload;
    if (message->payload && message->payloadlen > 0)
      payload.assign(static_cast<const char*>(message->payload),
                     static_cast<std::size_t>(message->payloadlen));
    c->events_.message(message->topic, std::move(payload), message->retain);
  } catch (...) {
  }
}

void MqttConnection::OnPublish(mosquitto*, void* self, int mid) {
  auto* c = static_cast<MqttConnection*>(self);
  try {
    if (mid == c->goodbye_mid_) c->goodbye_acknowledged_ = true;
  } catch (...) {
  }
}

// Only the library's errors are kept, to say why a connection failed (a TLS handshake's
// reason); its other levels are chatter, and none of them holds the password.
void MqttConnection::OnLibraryLog(mosquitto*, void* self, int level, const char* text) {
  auto* c = static_cast<MqttConnection*>(self);
  try {
    if (level != MOSQ_LOG_ERR || !text) return;
    std::lock_guard lock(c->library_error_mutex_);
    c->library_error_ = text;
  } catch (...) {
  }
}

std::string MqttConnection::TakeLibraryError() {
  std::lock_guard lock(library_error_mutex_);
  return std::exchange(library_error_, std::string());
}

void MqttConnection::OnSubscribe(mosquitto*, void* self, int, int count, const int* granted) {
  auto* c = static_cast<MqttConnection*>(self);
  try {
    if (count >= 1 && granted && granted[0] > 2)
      c->Log("mqtt: the broker refused the subscription to " + c->topics_.CommandFilter() +
             ": no command reaches this gateway (the broker's ACL?)");
  } catch (...) {
  }
}

}  // namespace toran::gateway::mqtt
