/*
 * Joins the site to the broker connection across two threads. Connection events arrive on the
 * network thread and OnLoop posts them to the site's context, so the publishing state needs no
 * lock. Connected publishes every cabinet afresh, Changed follows up while the connection lasts,
 * and PublishCabinet drops whatever equals the last text sent.
 */
#include "tools/gateway/mqtt/mqtt_client.h"

#include <asio/post.hpp>
#include <mutex>

namespace toran::gateway::mqtt {

namespace {

// The log is written from the loop thread and the network thread: one line at a time.
LogLine OneAtATime(LogLine log) {
  if (!log) return log;
  // Shared, because std::function copies its target: the copy in log_ and the one given to the
  // connection must lock the same mutex.
  auto mutex = std::make_shared<std::mutex>();
  return [mutex, log = std::move(log)](const std::string& line) {
    std::lock_guard lock(*mutex);
    log(line);
  };
}

}  // namespace

// Members are initialised in declaration order: connection_ comes after topics_ and log_, which it
// is given, and log itself has been moved from by then.
MqttClient::MqttClient(const MqttSettings& settings, CabinetSource& site, LogLine log,
                       LocalOffset offset)
    : site_(site),
      topics_(settings.topic_prefix, settings.client_id),
      log_(OneAtATime(std::move(log))),
      offset_(std::move(offset)),
      commands_(topics_, site),
      connection_(
          settings, topics_,
          ConnectionEvents{[this] { OnLoop([this] { Connected(); }); },
                           [this] { OnLoop([this] { Lost(); }); },
                           [this](std::string topic, std::string payload, bool retained) {
                             OnLoop([this, topic = std::move(topic), payload = std::move(payload),
                                     retained] { Command(topic, payload, retained); });
                           }},
          log_) {}

MqttClient::~MqttClient() {
  Stop();
}

template <class F>
void MqttClient::OnLoop(F f) {
  // The weak pointer turns handlers still queued after Stop into no-ops. It does not keep the
  // client alive while f runs, so Stop must not run beside the loop thread.
  asio::post(site_.context(), [alive = std::weak_ptr<int>(alive_), f = std::move(f)] {
    if (alive.lock()) f();
  });
}

std::string MqttClient::Start() {
  site_.OnChange([this](const CabinetSnapshot& cabinet) { Changed(cabinet); });
  return connection_.Start();
}

void MqttClient::Stop() {
  // The destructor calls Stop again after an explicit one; the empty alive_ ends that second call.
  if (!alive_) return;
  connection_.Stop();
  alive_.reset();
  if (log_)
    log_("mqtt: published " + std::to_string(states_) + " states, " + std::to_string(statuses_) +
         " statuses and " + std::to_string(answers_) + " answers");
}

void MqttClient::Connected() {
  connected_ = true;
  // An empty map means nothing sent yet, so the comparisons in PublishCabinet let each cabinet
  // through once on a new connection.
  state_sent_.clear();
  online_sent_.clear();
  for (int number : site_.Numbers()) PublishCabinet(site_.Snapshot(number));
}

void MqttClient::Lost() {
  connected_ = false;
}

void MqttClient::Changed(const CabinetSnapshot& cabinet) {
  if (connected_) PublishCabinet(cabinet);
}

void MqttClient::PublishCabinet(const CabinetSnapshot& cabinet) {
  try {
    const auto online = online_sent_.find(cabinet.number);
    if (online == online_sent_.end() || online->second != cabinet.online) {
      if (connection_.Publish(topics_.Status(cabinet.number), StatusMessage(cabinet.online), true))
        ++statuses_;
      // Noted even when Publish returns false; a message lost with the connection is made good by
      // Connected, which clears both maps.
      online_sent_[cabinet.number] = cabinet.online;
    }
    std::string state = StateMessage(cabinet, offset_);
    // A first use creates an empty string, which no state equals, so the first state is published.
    std::string& sent = state_sent_[cabinet.number];
    if (state != sent) {
      if (connection_.Publish(topics_.State(cabinet.number), state, true)) ++states_;
      sent = std::move(state);
    }
  } catch (const std::exception& e) {
    if (log_)
      log_(std::string("mqtt: the state of cabinet ") + std::to_string(cabinet.number) +
           " is not published: " + e.what());
  }
}

void MqttClient::Command(const std::string& topic, const std::string& payload, bool retained) {
  try {
    const CommandOutcome outcome =
        commands_.Handle(topic, payload, retained, RecentIds::Clock::now());
    // Not retained, unlike states: a kept answer would reach later subscribers as if it were new.
    if (outcome.answer_topic && connection_.Publish(*outcome.answer_topic, outcome.answer, false))
      ++answers_;
    if (log_ && !outcome.log.empty()) log_(outcome.log);
  } catch (const std::exception& e) {
    if (log_)
      log_(std::string("mqtt: a command on ") + topic.substr(0, 200) +
           " is not handled: " + e.what());
  }
}

}  // namespace toran::gateway::mqtt
