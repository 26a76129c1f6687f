#include "tools/gateway/mqtt/mqtt_connection.h"

#include <mosquitto.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <asio/post.hpp>
#include <cstring>
#include <utility>

#include "tools/gateway/event_log.h"
#include "tools/gateway/log_texts.h"
#include "tools/gateway/mqtt/broker_failure.h"
#include "tools/gateway/mqtt/messages.h"

namespace toran::gateway::mqtt {

namespace {

using namespace std::chrono_literals;

// A connection closed by the broker sooner than this after it accepted it counts toward the
// pattern of a client id taken over by another client (they take turns about once a second).
constexpr auto kSoon = 10s;

// The messages in flight at most: two of the client's batches.
constexpr int kMostInFlight = 1024;

// The library's global state, set up once for the process and kept to its end.
void InitLibraryOnce() {
  static const int once = mosquitto_lib_init();
  (void)once;
}

std::string LibraryReason(int rc, int saved_errno) {
  if (rc == MOSQ_ERR_ERRNO) return std::strerror(saved_errno);
  return mosquitto_strerror(rc);
}

// An encrypted key asks for its pass phrase: there is no terminal to ask on.
int NoPassPhrase(char*, int, int, void*) {
  return 0;
}

// The library reads errno after its callbacks return (EAGAIN: the socket is drained): a
// callback leaves errno as it found it.
struct KeepErrno {
  int saved = errno;
  ~KeepErrno() { errno = saved; }
};

std::string Seconds(std::chrono::seconds s) {
  return std::to_string(s.count());
}

}  // namespace

void MqttConnection::Destroy::operator()(mosquitto* m) const {
  mosquitto_destroy(m);
}

MqttConnection::MqttConnection(asio::io_context& loop, MqttSettings settings, Topics topics,
                               ConnectionEvents events, LogLine log)
    : loop_(loop),
      settings_(std::move(settings)),
      topics_(std::move(topics)),
      events_(std::move(events)),
      log_(std::move(log)),
      resolver_(loop),
      watch_(loop),
      retry_(loop),
      keep_alive_(loop) {}

MqttConnection::~MqttConnection() {
  Stop();
}

template <class Handler>
auto MqttConnection::Guarded(Handler handler) {
  return [this, alive = std::weak_ptr<int>(alive_), handler = std::move(handler)](auto&&... args) {
    if (alive.lock() && !stopped_) handler(std::forward<decltype(args)>(args)...);
  };
}

std::string MqttConnection::Start() {
  InitLibraryOnce();
  // Clean session off: the broker keeps the subscription and the commands queued for it.
  mosq_.reset(mosquitto_new(settings_.client_id.c_str(), false, this));
  if (!mosq_) return Say(LogText::kMqttLibraryCannotStart, {std::strerror(errno)});
  mosquitto* m = mosq_.get();
  // Not threaded: only the loop thread calls the library, so a publish writes at once.
  mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  mosquitto_int_option(m, MOSQ_OPT_TCP_NODELAY, 1);
  // More messages in flight than the library's default of 20, so that a batch goes out whole, in
  // one send, rather than one message at each acknowledgement; but a bound: the library walks
  // its list of unacknowledged messages at every publish and every acknowledgement, so with no
  // limit a republish of every cabinet took the square of their number (65,500: 28 s).
  mosquitto_int_option(m, MOSQ_OPT_SEND_MAXIMUM, kMostInFlight);
  mosquitto_connect_with_flags_callback_set(m, &MqttConnection::OnConnect);
  mosquitto_disconnect_callback_set(m, &MqttConnection::OnDisconnect);
  mosquitto_message_callback_set(m, &MqttConnection::OnMessage);
  mosquitto_publish_callback_set(m, &MqttConnection::OnPublish);
  mosquitto_subscribe_callback_set(m, &MqttConnection::OnSubscribe);
  mosquitto_log_callback_set(m, &MqttConnection::OnLibraryLog);
  const std::string offline = StatusMessage(false);
  int rc = mosquitto_will_set(m, topics_.GatewayStatus().c_str(), static_cast<int>(offline.size()),
                              offline.data(), settings_.qos, true);
  if (rc != MOSQ_ERR_SUCCESS) return Say(LogText::kMqttLastWillFailed, {LibraryReason(rc, errno)});
  if (!settings_.user.empty()) {
    rc = mosquitto_username_pw_set(
        m, settings_.user.c_str(),
        settings_.password.empty() ? nullptr : settings_.password.c_str());
    if (rc != MOSQ_ERR_SUCCESS) return Say(LogText::kMqttUserNameFailed, {LibraryReason(rc, errno)});
  }
  if (settings_.tls) {
    const auto file = [](const MqttSettings::File& f) {
      return f.path.empty() ? nullptr : f.path.c_str();
    };
    rc = mosquitto_tls_set(m, file(settings_.ca_file),
                           settings_.ca_file.path.empty() ? kSystemCaFolder : nullptr,
                           file(settings_.cert_file), file(settings_.key_file), &NoPassPhrase);
    if (rc != MOSQ_ERR_SUCCESS) return Say(LogText::kMqttTlsSetFailed, {LibraryReason(rc, errno)});
  }
  Attempt();
  return "";
}

// The broker's address looked up off the loop; libmosquitto then connects without blocking,
// to each address found in turn until one takes the connection. With TLS the library is given
// the name, which it checks the certificate against (its own look-up follows the one that has
// just answered).
void MqttConnection::Attempt() {
  refusal_.clear();
  library_error_.clear();
  tls_verify_.clear();
  resolver_.async_resolve(
      settings_.host, std::to_string(settings_.port),
      Guarded([this](const asio::error_code& ec, asio::ip::tcp::resolver::results_type found) {
        if (ec || found.empty()) {
          Failed("the broker's host " + settings_.host + " is not found: " + ec.message());
          return;
        }
        addresses_.clear();
        for (const auto& entry : found) {
          addresses_.push_back(settings_.tls ? settings_.host
                                             : entry.endpoint().address().to_string());
          if (settings_.tls) break;
        }
        next_address_ = 1;
        Connect(addresses_.front());
      }));
}

void MqttConnection::Connect(const std::string& address) {
  CloseWatch();
  const auto [rc, saved_errno] = Call([&](mosquitto* m) {
    return mosquitto_connect_async(m, address.c_str(), settings_.port, settings_.keep_alive);
  });
  if (rc != MOSQ_ERR_SUCCESS) {
    Ended(rc, saved_errno);
    return;
  }
  Watch();
  Follow(rc, saved_errno);
  KeepAlive();
}

template <class F>
std::pair<int, int> MqttConnection::Call(F f) {
  in_library_ = true;
  errno = 0;
  const int rc = f(mosq_.get());
  const int saved_errno = errno;
  in_library_ = false;
  return {rc, saved_errno};
}

void MqttConnection::Watch() {
  const int fd = mosquitto_socket(mosq_.get());
  if (fd < 0) return;
  const int copy = ::dup(fd);
  if (copy < 0) return;
  asio::error_code ec;
  watch_.assign(copy, ec);
  if (ec) {
    ::close(copy);
    return;
  }
  ++watch_generation_;
  WaitRead();
}

void MqttConnection::CloseWatch() {
  ++watch_generation_;
  write_waiting_ = false;
  asio::error_code ec;
  watch_.close(ec);
}

// asio's reactor reports a socket's change of readiness, not its readiness: the library reads
// one packet at a time, so what the socket still holds is read before the next wait.
bool MqttConnection::Readable() const {
  pollfd p{mosquitto_socket(mosq_.get()), POLLIN, 0};
  return p.fd >= 0 && ::poll(&p, 1, 0) > 0;
}

void MqttConnection::WaitRead() {
  watch_.async_wait(asio::posix::stream_descriptor::wait_read,
                    Guarded([this, generation = watch_generation_](const asio::error_code& ec) {
                      if (!ec && generation == watch_generation_) ReadAll();
                    }));
}

void MqttConnection::ReadAll() {
  const unsigned generation = watch_generation_;
  for (int i = 0; i < 64; ++i) {
    const auto [rc, saved_errno] = Call([](mosquitto* m) { return mosquitto_loop_read(m, 1); });
    Follow(rc, saved_errno);
    if (generation != watch_generation_) return;
    // The library stops at EAGAIN (drained) or after as many packets as it has in flight.
    if (saved_errno == EAGAIN || saved_errno == EWOULDBLOCK || !Readable()) {
      WaitRead();
      return;
    }
  }
  // A broker that sends without pause: the rest after what else waits on the loop.
  asio::post(loop_, Guarded([this, generation] {
    if (generation == watch_generation_) ReadAll();
  }));
}

void MqttConnection::WaitWrite() {
  write_waiting_ = true;
  watch_.async_wait(asio::posix::stream_descriptor::wait_write,
                    Guarded([this, generation = watch_generation_](const asio::error_code& ec) {
                      if (ec || generation != watch_generation_) return;
                      write_waiting_ = false;
                      // A TLS handshake that waits for the socket goes on in loop_read.
                      if (settings_.tls && !accepted_) {
                        const auto [rc, saved_errno] =
                            Call([](mosquitto* m) { return mosquitto_loop_read(m, 1); });
                        Follow(rc, saved_errno);
                        if (generation != watch_generation_) return;
                      }
                      Flush();
                    }));
}

// What the library has queued is written now; a wait only for what the socket did not take
// (the reactor tells a socket that becomes writable, not one that is).
void MqttConnection::Flush() {
  if (in_library_ || stopped_ || mosquitto_socket(mosq_.get()) < 0) return;
  if (!mosquitto_want_write(mosq_.get())) return;
  const unsigned generation = watch_generation_;
  const auto [rc, saved_errno] = Call([](mosquitto* m) { return mosquitto_loop_write(m, 1); });
  if (rc != MOSQ_ERR_SUCCESS || mosquitto_socket(mosq_.get()) < 0) {
    Ended(rc, saved_errno);
    return;
  }
  if (generation == watch_generation_ && !write_waiting_ && mosquitto_want_write(mosq_.get()))
    WaitWrite();
}

void MqttConnection::Follow(int rc, int saved_errno) {
  if (stopped_) return;
  if (rc != MOSQ_ERR_SUCCESS || mosquitto_socket(mosq_.get()) < 0) {
    Ended(rc, saved_errno);
    return;
  }
  Flush();
}

// The keep-alive's PINGREQ, and the end of a connection whose broker stopped answering.
void MqttConnection::KeepAlive() {
  keep_alive_.expires_after(1s);
  keep_alive_.async_wait(Guarded([this](const asio::error_code& ec) {
    if (ec || mosquitto_socket(mosq_.get()) < 0) return;
    const auto [rc, saved_errno] = Call([](mosquitto* m) { return mosquitto_loop_misc(m); });
    Follow(rc, saved_errno);
    if (mosquitto_socket(mosq_.get()) >= 0) KeepAlive();
  }));
}

void MqttConnection::Ended(int rc, int saved_errno) {
  CloseWatch();
  keep_alive_.cancel();
  const bool was_accepted = std::exchange(accepted_, false);
  if (was_accepted && ClosedByBroker(rc, saved_errno) &&
      std::chrono::steady_clock::now() - accepted_at_ < kSoon) {
    ++closed_soon_in_a_row_;
  } else {
    closed_soon_in_a_row_ = 0;
  }
  BrokerFailure f;
  f.rc = rc;
  f.saved_errno = saved_errno;
  f.accepted = was_accepted;
  f.keep_alive = settings_.keep_alive;
  f.refusal = refusal_;
  f.tls_verify = tls_verify_;
  f.library_error = library_error_;
  f.closed_soon_in_a_row = closed_soon_in_a_row_;
  f.client_id = settings_.client_id;
  const std::string why = FailureReason(f);
  // An address that does not take the connection: the next one the look-up gave, at once.
  if (!was_accepted && next_address_ < addresses_.size() && refusal_.empty() &&
      tls_verify_.empty()) {
    Connect(addresses_[next_address_++]);
    return;
  }
  if (was_accepted && events_.lost) events_.lost();
  if (was_accepted) {
    const auto pause = delay_.Next();
    if (log_)
      log_(Warning(Say(LogText::kMqttLost, {settings_.url, why, Seconds(pause)})));
    retry_.expires_after(pause);
    retry_.async_wait(Guarded([this](const asio::error_code& ec) {
      if (!ec) Attempt();
    }));
    return;
  }
  Failed(why);
}

void MqttConnection::Failed(const std::string& why) {
  const auto pause = delay_.Next();
  if (log_)
    log_(Warning(Say(LogText::kMqttCannotConnect, {settings_.url, why, Seconds(pause)})));
  retry_.expires_after(pause);
  retry_.async_wait(Guarded([this](const asio::error_code& ec) {
    if (!ec) Attempt();
  }));
}

bool MqttConnection::Publish(const std::string& topic, std::string_view payload, bool retain) {
  if (!mosq_) return false;
  // Outside the library's calls the library writes at once what the socket takes.
  errno = 0;
  const int rc =
      mosquitto_publish(mosq_.get(), nullptr, topic.c_str(), static_cast<int>(payload.size()),
                        payload.data(), settings_.qos, retain);
  const int saved_errno = errno;
  if (rc == MOSQ_ERR_SUCCESS) {
    ++unfinished_;
    Flush();
    return true;
  }
  // Not connected at QoS 0: nothing is queued, and the state is sent again at the connection.
  // A socket that broke under the write: the read that follows tells the loss, once.
  if (rc == MOSQ_ERR_NO_CONN || ClosedByBroker(rc, saved_errno)) return false;
  if (log_)
    log_(Warning(Say(LogText::kMqttCannotPublish, {topic, LibraryReason(rc, saved_errno)})));
  return false;
}

void MqttConnection::Hold(bool hold) {
  if (!mosq_) return;
  const int fd = mosquitto_socket(mosq_.get());
  const int on = hold ? 1 : 0;
  if (fd >= 0) ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
}

// One turn of Stop's own loop on the library's socket; false when there is no socket.
bool MqttConnection::Pump(std::chrono::steady_clock::time_point deadline) {
  mosquitto* m = mosq_.get();
  const int fd = mosquitto_socket(m);
  if (fd < 0) return false;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  pollfd p{fd, static_cast<short>(POLLIN | (mosquitto_want_write(m) ? POLLOUT : 0)), 0};
  if (::poll(&p, 1, static_cast<int>(std::clamp<long long>(left.count(), 0, 100))) > 0) {
    if (p.revents & (POLLIN | POLLERR | POLLHUP))
      Call([](mosquitto* l) { return mosquitto_loop_read(l, 1); });
    if (mosquitto_socket(m) >= 0 && mosquitto_want_write(m))
      Call([](mosquitto* l) { return mosquitto_loop_write(l, 1); });
  }
  return mosquitto_socket(m) >= 0;
}

void MqttConnection::Stop(std::chrono::milliseconds bound) {
  if (!mosq_ || stopped_) return;
  stopped_ = true;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  resolver_.cancel();
  retry_.cancel();
  keep_alive_.cancel();
  CloseWatch();
  if (!accepted_) return;
  // "offline" on the gateway's status topic, acknowledged (or written out, at QoS 0), then the
  // DISCONNECT, after which the broker drops the last will.
  mosquitto* m = mosq_.get();
  const std::string offline = StatusMessage(false);
  int mid = 0;
  goodbye_acknowledged_ = false;
  const int rc = mosquitto_publish(m, &mid, topics_.GatewayStatus().c_str(),
                                   static_cast<int>(offline.size()), offline.data(), settings_.qos,
                                   true);
  goodbye_mid_ = mid;
  while (rc == MOSQ_ERR_SUCCESS && !goodbye_acknowledged_ &&
         std::chrono::steady_clock::now() < deadline && Pump(deadline)) {
  }
  if (!goodbye_acknowledged_) {
    if (log_)
      log_(Warning(Say(LogText::kMqttOfflineUnacknowledged)));
    return;
  }
  mosquitto_disconnect(m);
  while (std::chrono::steady_clock::now() < deadline && Pump(deadline)) {
  }
  if (log_) log_(Say(LogText::kMqttDisconnected, {settings_.url}));
}

void MqttConnection::OnConnect(mosquitto* m, void* self, int rc, int flags) {
  const KeepErrno keep;
  auto* c = static_cast<MqttConnection*>(self);
  try {
    if (rc != 0) {
      c->refusal_ = mosquitto_connack_string(rc);
      return;
    }
    c->accepted_ = true;
    c->accepted_at_ = std::chrono::steady_clock::now();
    // What the library resends of the last connection is not counted: its acknowledgements
    // only make the count smaller for a while.
    c->unfinished_ = 0;
    c->delay_.Reset();
    const std::string online = StatusMessage(true);
    if (mosquitto_publish(m, nullptr, c->topics_.GatewayStatus().c_str(),
                          static_cast<int>(online.size()), online.data(), c->settings_.qos,
                          true) == MOSQ_ERR_SUCCESS)
      ++c->unfinished_;
    // Renewed at every connection: a broker that lost the session (no persistence, or a
    // restart that dropped it) has forgotten it.
    c->subscribing_.clear();
    int mid = 0;
    mosquitto_subscribe(m, &mid, c->topics_.CommandFilter().c_str(), c->settings_.qos);
    c->subscribing_[mid] = c->topics_.CommandFilter();
    for (const std::string& filter : c->filters_) {
      mosquitto_subscribe(m, &mid, filter.c_str(), c->settings_.qos);
      c->subscribing_[mid] = filter;
    }
    if (c->log_)
      c->log_(Say((flags & 1) ? LogText::kMqttConnectedKept : LogText::kMqttConnectedNew,
                  {c->settings_.url, c->settings_.client_id}));
    if (c->events_.connected) c->events_.connected();
  } catch (...) {
    // Nothing may unwind into the library.
  }
}

void MqttConnection::OnDisconnect(mosquitto*, void*, int) {}

void MqttConnection::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
  const KeepErrno keep;
  auto* c = static_cast<MqttConnection*>(self);
  try {
    if (!c->events_.message || !message || !message->topic) return;
    const std::string_view payload =
        message->payload && message->payloadlen > 0
            ? std::string_view(static_cast<const char*>(message->payload),
                               static_cast<std::size_t>(message->payloadlen))
            : std::string_view();
    c->events_.message(message->topic, payload, message->retain);
  } catch (...) {
  }
}

void MqttConnection::OnPublish(mosquitto*, void* self, int mid) {
  const KeepErrno keep;
  auto* c = static_cast<MqttConnection*>(self);
  if (mid == c->goodbye_mid_) c->goodbye_acknowledged_ = true;
  if (c->unfinished_ > 0) --c->unfinished_;
  try {
    if (c->events_.done) c->events_.done();
  } catch (...) {
    // Nothing may unwind into the library.
  }
}

// Only the library's errors are kept, to say why a connection failed; its other levels are
// chatter, and none of them holds the password. A wrong name and an expired certificate both
// end in OpenSSL's "certificate verify failed": the library's own line tells the first (it
// checks the name itself), and the verify result that its SSL object still holds while the
// handshake fails tells the others.
void MqttConnection::OnLibraryLog(mosquitto* m, void* self, int level, const char* text) {
  const KeepErrno keep;
  auto* c = static_cast<MqttConnection*>(self);
  try {
    if (level != MOSQ_LOG_ERR || !text) return;
    c->library_error_ = text;
    if (!c->tls_verify_.empty()) return;
    if (std::strstr(text, "host name verification failed")) {
      c->tls_verify_ = Say(LogText::kMqttNotMadeOutTo, {c->settings_.host});
    } else if (const auto* ssl = static_cast<const SSL*>(mosquitto_ssl_get(m))) {
      const long result = SSL_get_verify_result(ssl);
      if (result != X509_V_OK) c->tls_verify_ = X509_verify_cert_error_string(result);
    }
  } catch (...) {
  }
}

void MqttConnection::OnSubscribe(mosquitto*, void* self, int mid, int count,
                                 const int* granted) {
  const KeepErrno keep;
  auto* c = static_cast<MqttConnection*>(self);
  try {
    const auto it = c->subscribing_.find(mid);
    const std::string filter = it != c->subscribing_.end() ? it->second : c->topics_.CommandFilter();
    if (it != c->subscribing_.end()) c->subscribing_.erase(it);
    if (count >= 1 && granted && granted[0] > 2 && c->log_)
      c->log_(Error(Say(LogText::kMqttSubscriptionRefused, {filter})));
  } catch (...) {
  }
}

}  // namespace toran::gateway::mqtt
