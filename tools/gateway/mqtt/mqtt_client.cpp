#include "tools/gateway/mqtt/mqtt_client.h"

#include <charconv>

namespace toran::gateway::mqtt {

MqttClient::MqttClient(const MqttSettings& settings, CabinetSource& site, LogLine log,
                       LocalOffset offset)
    : site_(site),
      topics_(settings.topic_prefix, settings.client_id),
      log_(std::move(log)),
      offset_(std::move(offset)),
      commands_(topics_, site),
      connection_(site.context(), settings, topics_,
                  ConnectionEvents{[this] { Connected(); }, [this] { Lost(); },
                                   [this](std::string_view topic, std::string_view payload,
                                          bool retained) { Command(topic, payload, retained); }},
                  log_) {}

MqttClient::~MqttClient() {
  Stop();
}

std::string MqttClient::Start() {
  site_.OnChange([this](const CabinetSnapshot& cabinet) { Changed(cabinet); });
  return connection_.Start();
}

void MqttClient::Stop() {
  if (stopped_) return;
  stopped_ = true;
  connection_.Stop();
  if (log_)
    log_("mqtt: published " + std::to_string(states_) + " states, " + std::to_string(statuses_) +
         " statuses and " + std::to_string(answers_) + " answers");
}

void MqttClient::Connected() {
  connected_ = true;
  state_sent_.clear();
  online_sent_.clear();
  for (int number : site_.Numbers()) PublishCabinet(site_.Snapshot(number));
}

void MqttClient::Lost() {
  connected_ = false;
}

void MqttClient::Changed(const CabinetSnapshot& cabinet) {
  if (connected_ && !stopped_) PublishCabinet(cabinet);
}

const std::string& MqttClient::Topic(int number, const char* leaf) {
  topic_.assign(topics_.prefix());
  topic_ += '/';
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  topic_.append(digits, end);
  topic_ += '/';
  topic_ += leaf;
  return topic_;
}

void MqttClient::PublishCabinet(const CabinetSnapshot& cabinet) {
  try {
    const auto online = online_sent_.find(cabinet.number);
    if (online == online_sent_.end() || online->second != cabinet.online) {
      if (connection_.Publish(Topic(cabinet.number, "status"), StatusMessage(cabinet.online),
                              true))
        ++statuses_;
      online_sent_[cabinet.number] = cabinet.online;
    }
    WriteState(cabinet, offset_, &state_);
    std::string& sent = state_sent_[cabinet.number];
    if (state_ != sent) {
      if (connection_.Publish(Topic(cabinet.number, "state"), state_, true)) ++states_;
      sent.assign(state_);
    }
  } catch (const std::exception& e) {
    if (log_)
      log_(std::string("mqtt: the state of cabinet ") + std::to_string(cabinet.number) +
           " is not published: " + e.what());
  }
}

void MqttClient::Command(std::string_view topic, std::string_view payload, bool retained) {
  try {
    const CommandOutcome outcome =
        commands_.Handle(topic, payload, retained, RecentIds::Clock::now());
    if (outcome.answer_topic && connection_.Publish(*outcome.answer_topic, outcome.answer, false))
      ++answers_;
    if (log_ && !outcome.log.empty()) log_(outcome.log);
  } catch (const std::exception& e) {
    if (log_)
      log_(std::string("mqtt: a command on ") + std::string(topic.substr(0, 200)) +
           " is not handled: " + e.what());
  }
}

}  // namespace toran::gateway::mqtt
