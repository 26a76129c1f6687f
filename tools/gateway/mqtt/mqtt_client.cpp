#include "tools/gateway/mqtt/mqtt_client.h"

#include <algorithm>
#include <asio/post.hpp>
#include <charconv>
#include <unordered_set>

#include "tools/gateway/log_texts.h"
#include "tools/gateway/mqtt/local_zone.h"
#include "tools/gateway/mqtt/state_digest.h"

namespace toran::gateway::mqtt {

MqttClient::MqttClient(const MqttSettings& settings, CabinetSource& site, LogLine log,
                       LocalOffset offset, std::optional<CentreParts> centre)
    : site_(site),
      topics_(settings.topic_prefix, settings.client_id),
      log_(std::move(log)),
      offset_(OncePerQuarterHour(std::move(offset))),
      commands_(topics_, site),
      connection_(site.context(), settings, topics_,
                  ConnectionEvents{[this] { Connected(); }, [this] { Lost(); },
                                   [this](std::string_view topic, std::string_view payload,
                                          bool retained) { Command(topic, payload, retained); },
                                   [this] { Done(); }},
                  log_),
      flush_(site.context()) {
  if (centre) {
    centre_.emplace(topics_, settings.client_id, site, std::move(*centre));
    connection_.AlsoSubscribe(centre_->Filters());
  }
}

MqttClient::~MqttClient() {
  Stop();
}

std::string MqttClient::Start() {
  site_.OnChange([this](const CabinetSnapshot& cabinet) { Changed(cabinet); });
  return connection_.Start();
}

void MqttClient::Stop() {
  if (stopped_) return;
  Flush();
  stopped_ = true;
  flush_.cancel();
  connection_.Stop();
  if (log_)
    log_(Say(LogText::kMqttPublished, {std::to_string(states_), std::to_string(statuses_),
                                       std::to_string(answers_)}));
}

void MqttClient::Connected() {
  connected_ = true;
  sent_.clear();
  queued_.clear();
  queued_bytes_.clear();
  for (const int number : to_clear_) {
    connection_.Publish(Topic(number, "state"), "", true);
    connection_.Publish(Topic(number, "status"), "", true);
  }
  to_clear_.clear();
  Publish(centre_clear_);
  // Every cabinet, a window at a time, the first after this call of the library returns: what
  // the library sends again of the last connection goes before the states as they are now.
  republish_ = site_.Numbers();
  republish_next_ = 0;
  sent_.reserve(republish_.size());
  PostRepublish();
  if (centre_) {
    std::vector<Publication> out;
    centre_->Connected(out);
    Publish(out);
  }
}

void MqttClient::CabinetsChanged(const std::vector<int>& removed, const std::vector<int>& added,
                                 const std::vector<int>& changed,
                                 std::vector<std::pair<std::string, std::vector<int>>> groups) {
  if (stopped_) return;
  commands_.CabinetsChanged();
  Flush();  // what was queued before, of the cabinets as they were
  // A republish under way passes over the removed cabinets: the source knows them no more.
  if (republish_next_ < republish_.size() && !removed.empty()) {
    const std::unordered_set<int> gone(removed.begin(), removed.end());
    republish_.erase(std::remove_if(republish_.begin() + static_cast<std::ptrdiff_t>(republish_next_),
                                    republish_.end(), [&](int n) { return gone.count(n) > 0; }),
                     republish_.end());
  }
  for (const int number : removed) {
    sent_.erase(number);
    if (connected_) {
      connection_.Publish(Topic(number, "state"), "", true);
      connection_.Publish(Topic(number, "status"), "", true);
    } else {
      to_clear_.push_back(number);
    }
  }
  if (connected_) {
    for (const std::vector<int>* list : {&added, &changed})
      for (const int number : *list) Queue(site_.Snapshot(number));
    Flush();
  }
  if (centre_) {
    // A changed cabinet is new to the journal too: its facts start from nothing known.
    std::vector<int> fresh = added;
    fresh.insert(fresh.end(), changed.begin(), changed.end());
    std::vector<Publication> out;
    centre_->CabinetsChanged(removed, fresh, std::move(groups), out);
    if (connected_) {
      Publish(out);
    } else {
      // What it clears waits for the broker; what it publishes, the connection gives anew.
      for (Publication& p : out)
        if (p.payload.empty()) centre_clear_.push_back(std::move(p));
    }
  }
}

void MqttClient::Journal(int number, bool taken, const std::string& what, const std::string& who) {
  if (!centre_ || stopped_) return;
  std::vector<Publication> out;
  centre_->CommandAnswered(number, taken, what, who, out);
  if (connected_) Publish(out);
}

void MqttClient::Publish(std::vector<Publication>& publications) {
  for (const Publication& p : publications) connection_.Publish(p.topic, p.payload, p.retain);
  publications.clear();
}

void MqttClient::Lost() {
  // The next connection publishes every cabinet as it is then.
  connected_ = false;
  queued_.clear();
  queued_bytes_.clear();
  std::vector<int>().swap(republish_);
  republish_next_ = 0;
}

void MqttClient::PostRepublish() {
  if (republish_posted_) return;
  republish_posted_ = true;
  asio::post(site_.context(), [this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.lock()) return;
    republish_posted_ = false;
    Republish();
  });
}

void MqttClient::Republish() {
  if (stopped_ || !connected_) return;
  // Each state written as it is when its turn comes; a cabinet whose change has been published
  // meanwhile is passed over (its digest is the same).
  while (republish_next_ < republish_.size() &&
         connection_.unfinished() + queued_.size() < kRepublishWindow) {
    const int number = republish_[republish_next_++];
    try {
      const CabinetSnapshot& cabinet = site_.Snapshot(number);
      Queue(cabinet);
      if (centre_) {
        centre_out_.clear();
        centre_->Republish(cabinet, centre_out_);
        Publish(centre_out_);
      }
    } catch (const std::exception& e) {
      if (log_) log_(Say(LogText::kMqttStateNotPublished, {std::to_string(number), e.what()}));
    }
  }
  if (republish_next_ >= republish_.size()) {
    std::vector<int>().swap(republish_);
    republish_next_ = 0;
  }
  Flush();
}

void MqttClient::Done() {
  // The next part of a republish once an eighth of the window is free, so that the broker
  // always has the rest to work on (refilled only once half was free, the broker and the
  // loop took turns waiting for each other: a republish of 100,000 cabinets took a fifth
  // longer). Within the library's call, it runs after it.
  if (republish_next_ < republish_.size() &&
      connection_.unfinished() + queued_.size() <= kRepublishWindow * 7 / 8)
    PostRepublish();
}

void MqttClient::Changed(const CabinetSnapshot& cabinet) {
  if (stopped_) return;
  if (connected_) {
    Queue(cabinet);
    // The round's changes go together after it: the loop runs what is posted once the
    // handler it is in (a tick, a batch of reports) returns.
    if (queued_.size() >= 512) {
      Flush();
    } else if (!queued_.empty() && !flush_posted_) {
      flush_posted_ = true;
      asio::post(site_.context(), [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock() && flush_posted_) RoundDone();
      });
    }
  }
  // The journal follows every change, the broker there or not; what it would publish waits
  // for none: the next connection publishes the open events and the states as they are then.
  if (centre_) {
    centre_out_.clear();
    centre_->Changed(cabinet, centre_out_);
    if (connected_) Publish(centre_out_);
    centre_out_.clear();
  }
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

void MqttClient::Queue(const CabinetSnapshot& cabinet) {
  try {
    Sent& sent = sent_[cabinet.number];
    if (!sent.has_status || sent.online != cabinet.online) {
      const std::string_view status = StatusMessage(cabinet.online);
      queued_.push_back({cabinet.number, false, queued_bytes_.size(), status.size()});
      queued_bytes_ += status;
      sent.has_status = true;
      sent.online = cabinet.online;
    }
    WriteState(cabinet, offset_, &state_);
    // Without a digest the state goes, and the next one goes too.
    const std::optional<std::uint64_t> digest = StateDigest(state_);
    if (!digest || !sent.has_state || *digest != sent.state) {
      queued_.push_back({cabinet.number, true, queued_bytes_.size(), state_.size()});
      queued_bytes_ += state_;
      sent.has_state = digest.has_value();
      sent.state = digest.value_or(0);
    }
  } catch (const std::exception& e) {
    if (log_)
      log_(Say(LogText::kMqttStateNotPublished, {std::to_string(cabinet.number), e.what()}));
  }
}

void MqttClient::RoundDone() {
  flush_posted_ = false;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_flush_ >= kBatchGap) {
    Flush();
    return;
  }
  // Too soon after the last batch: with the first round after the gap, or by the timer at its
  // end when no round comes sooner.
  if (flush_armed_) return;
  flush_armed_ = true;
  flush_.expires_at(last_flush_ + kBatchGap);
  flush_.async_wait([this](const asio::error_code& ec) {
    if (ec) return;  // cancelled by Flush or Stop: this may be gone
    flush_armed_ = false;
    Flush();
  });
}

void MqttClient::Flush() {
  flush_posted_ = false;
  if (flush_armed_) {
    flush_armed_ = false;
    flush_.cancel();
  }
  last_flush_ = std::chrono::steady_clock::now();
  if (connected_ && !queued_.empty()) {
    // One message goes in one send anyway: holding the socket back would cost two calls more.
    const bool hold = queued_.size() > 1;
    if (hold) connection_.Hold(true);
    for (const Queued& q : queued_) {
      const std::string_view payload(queued_bytes_.data() + q.begin, q.size);
      if (connection_.Publish(Topic(q.number, q.state ? "state" : "status"), payload, true))
        ++(q.state ? states_ : statuses_);
    }
    if (hold) connection_.Hold(false);
  }
  queued_.clear();
  queued_bytes_.clear();
  // A republish's turn queues more than a batch does: that much is not kept for the batches.
  if (queued_bytes_.capacity() > kKeptQueue) {
    std::string().swap(queued_bytes_);
    std::vector<Queued>().swap(queued_);
  }
}

void MqttClient::Command(std::string_view topic, std::string_view payload, bool retained) {
  try {
    // Its own vector: a command given within it reaches Changed, which uses centre_out_.
    if (centre_) {
      std::string log;
      std::vector<Publication> out;
      if (centre_->Handle(topic, payload, retained, out, log)) {
        Publish(out);
        if (log_ && !log.empty()) log_(log);
        return;
      }
    }
    const CommandOutcome outcome =
        commands_.Handle(topic, payload, retained, RecentIds::Clock::now());
    if (outcome.answer_topic && connection_.Publish(*outcome.answer_topic, outcome.answer, false))
      ++answers_;
    if (log_ && !outcome.log.empty()) log_(outcome.log);
    if (centre_ && outcome.number) {
      std::vector<Publication> out;
      centre_->CommandAnswered(*outcome.number, outcome.taken, outcome.what, "mqtt", out);
      Publish(out);
    }
  } catch (const std::exception& e) {
    if (log_)
      log_(Say(LogText::kMqttCommandNotHandled, {topic.substr(0, 200), e.what()}));
  }
}

}  // namespace toran::gateway::mqtt
