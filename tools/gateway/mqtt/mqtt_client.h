#pragma once
// The gateway's MQTT client: every cabinet of the site published, and commands taken, through
// one broker. On the loop thread, beside the host loop and the Modbus server, the connection
// driven there too:
//   - at each connection every cabinet's state and status are published (retained), handed to
//     the library no faster than the broker takes them (kRepublishWindow), and after that each
//     change the host loop reports, when the message differs from the one published (its
//     digest is kept, not the message: state_digest.h);
//   - while the broker is away nothing is queued for it: the next connection publishes the
//     state as it is then;
//   - the changes of one round of the loop's work (a tick, a batch of the lines' reports) are
//     published together once the round is done, in its own wake-up of the loop, but at most
//     one batch each kBatchGap (a batch sooner waits for the first round after the gap, or
//     for a timer at its end); each state written into one buffer kept from message to
//     message;
//   - each message of the command subscription goes through the CommandHandler; its answer is
//     published and its log line logged.
// Start after the host loop; Stop before the host loop stops (it publishes the gateway's
// offline and disconnects, within a bound, whether the loop still runs or not).
#include <optional>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/gateway/mqtt/cabinet_source.h"
#include "tools/gateway/mqtt/centre.h"
#include "tools/gateway/mqtt/command_handler.h"
#include "tools/gateway/mqtt/messages.h"
#include "tools/gateway/mqtt/mqtt_connection.h"
#include "tools/gateway/mqtt/mqtt_settings.h"

namespace toran::gateway::mqtt {

// The least time from one batch to the next: each batch costs a send and the broker's
// wake-up, and a round of the loop's work often holds one change or two.
inline constexpr std::chrono::milliseconds kBatchGap{20};
// The bytes of queued messages kept between batches at most (a batch of 512 states is 1.1 MB).
inline constexpr std::size_t kKeptQueue = 2 << 20;
// A republish keeps at most this many messages in the library's hands (in flight or queued
// there), each state written when its turn comes: what the library allocates for them is
// small and used again, where a republish of every cabinet at once had the library hold a
// copy of every state (the C library keeps such a peak for the process).
inline constexpr std::size_t kRepublishWindow = 256;

class MqttClient {
 public:
  // centre: the schedules, groups, journal, management requests and discovery, when the
  // gateway has them (centre.h); nothing: the cabinets' own topics only.
  MqttClient(const MqttSettings& settings, CabinetSource& site, LogLine log, LocalOffset offset,
             std::optional<CentreParts> centre = std::nullopt);
  ~MqttClient();
  MqttClient(const MqttClient&) = delete;
  MqttClient& operator=(const MqttClient&) = delete;

  // The reason when the client cannot start (the library refuses a TLS file); empty: started.
  std::string Start();
  void Stop();
  bool connected() const { return connected_; }
  // A reload changed the site's cabinets (the source's Numbers() are the new ones): a removed
  // cabinet's retained state and status are cleared (at the next connection when the broker
  // is away), an added or changed one's published; the centre's topics likewise (centre.h).
  // The session stays: the command subscription takes every number, and a command for a
  // cabinet that is gone is refused as for an unknown one.
  void CabinetsChanged(const std::vector<int>& removed, const std::vector<int>& added,
                       const std::vector<int>& changed,
                       std::vector<std::pair<std::string, std::vector<int>>> groups);
  // A command that came another way (a Modbus client's), for the journal.
  void Journal(int number, bool taken, const std::string& what, const std::string& who);

 private:
  void Connected();
  void Lost();
  void PostRepublish();
  void Republish();  // the next cabinets of a republish, as far as the window allows
  void Done();       // the library is done with a message
  void Changed(const CabinetSnapshot& cabinet);
  void Queue(const CabinetSnapshot& cabinet);  // its status and state, when they changed
  void RoundDone();  // after a round of the loop's work that queued a change
  void Flush();                                // what is queued, published
  void Command(std::string_view topic, std::string_view payload, bool retained);
  void Publish(std::vector<Publication>& publications);
  const std::string& Topic(int number, const char* leaf);  // <prefix>/<number>/<leaf>

  CabinetSource& site_;
  Topics topics_;
  LogLine log_;
  LocalOffset offset_;
  CommandHandler commands_;
  std::optional<Centre> centre_;
  std::vector<Publication> centre_out_;  // kept from message to message
  MqttConnection connection_;
  bool connected_ = false;
  // What the broker holds retained for each cabinet, as this connection published it.
  struct Sent {
    std::uint64_t state = 0;  // the digest of its state
    bool has_state = false, has_status = false, online = false;
  };
  std::unordered_map<int, Sent> sent_;
  std::vector<int> to_clear_;  // removed cabinets whose retained topics wait for the broker
  std::vector<Publication> centre_clear_;  // likewise the centre's topics of them
  std::string state_, topic_;  // kept from message to message: no allocation per state
  // The cabinets a connection's republish has yet to reach, from the next one on.
  std::vector<int> republish_;
  std::size_t republish_next_ = 0;
  bool republish_posted_ = false;
  struct Queued {
    int number;
    bool state;  // the state; false: the status
    std::size_t begin, size;  // its payload in queued_bytes_
  };
  std::vector<Queued> queued_;
  std::string queued_bytes_;
  bool flush_posted_ = false;  // RoundDone after the loop's round of work is on its way
  asio::steady_timer flush_;   // a batch's flush at the end of the gap
  bool flush_armed_ = false;
  std::chrono::steady_clock::time_point last_flush_{};
  // Published in this run, for the log line at Stop.
  long long states_ = 0, statuses_ = 0, answers_ = 0;
  bool stopped_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for what is posted to the loop
};

}  // namespace toran::gateway::mqtt
