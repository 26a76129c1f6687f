/*
 * Follows the cabinets for the MQTT side and turns their changes and the incoming messages into
 * state messages, journal events and answers. Nothing is sent here: the methods append
 * publications to the caller's list. Changed compares each snapshot with the facts remembered for
 * that cabinet, Handle sorts an incoming topic into its kind and carries it out, and
 * CabinetsChanged keeps the followed cabinets and the group index in step with the site. An entry
 * in cabinets_ is what makes a cabinet known to the other methods.
 */
#include "tools/gateway/mqtt/centre.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "device/catalogue.h"
#include "tools/gateway/groups/group_state.h"
#include "tools/gateway/log_texts.h"
#include "tools/gateway/mqtt/command.h"
#include "tools/gateway/mqtt/command_handler.h"
#include "tools/gateway/mqtt/discovery.h"
#include "tools/gateway/mqtt/printable.h"

namespace toran::gateway::mqtt {

namespace {

using Json = nlohmann::ordered_json;

// Applies to the payload of an acknowledgement and is checked before the text is parsed.
constexpr std::size_t kMaxAckBytes = 4096;

bool On(const CabinetSnapshot& c, int index) {
  return c.values[static_cast<std::size_t>(index)] > 0.5;
}

// Into f, whose texts' memory is used again.
void FactsOf(const CabinetSnapshot& c, journal::CabinetFacts& f) {
  f.online = c.online;
  const double mode = c.values[device::piMode];
  // The mode counts only after a reply has been taken and within 0 to 3. Otherwise the fields are
  // emptied, because f is used again and would still hold the previous reading's mode.
  if (c.replies > 0 && mode >= 0 && mode <= 3) {
    f.mode = static_cast<int>(mode);
    f.mode_text = c.texts[device::piMode];
  } else {
    f.mode.reset();
    f.mode_text.clear();
  }
  f.fault = c.values[device::piFault] > 0;
  f.fault_text = c.texts[device::piFault];
  f.door_open = c.alarms[device::piTamper];
  // Relies on the alarms of the three outputs standing next to each other from piOut1 on.
  for (std::size_t k = 0; k < 3; ++k)
    f.output_differs[k] = c.alarms[static_cast<std::size_t>(device::piOut1) + k];
}

std::array<int, 3> Commanded(const CabinetSnapshot& c) {
  std::array<int, 3> out{};
  for (std::size_t k = 0; k < 3; ++k) out[k] = On(c, device::piSetOut1 + static_cast<int>(k)) ? 1 : 0;
  return out;
}

}  // namespace

Centre::Centre(Topics topics, std::string client_id, CabinetSource& site, CentreParts parts)
    : topics_(std::move(topics)),
      client_id_(std::move(client_id)),
      site_(site),
      parts_(std::move(parts)) {
  TakeNumbers();
  IndexGroups();
  // What the journal compares the first reading with: nothing known yet, the link as the
  // records have it before the first request.
  cabinets_.reserve(numbers_.size());
  for (const int n : numbers_) cabinets_[n] = Followed{};
}

// The order matters: CabinetsChanged searches numbers_ with a binary search.
void Centre::TakeNumbers() {
  numbers_ = site_.Numbers();
  std::sort(numbers_.begin(), numbers_.end());
}

bool Centre::Known(int number) const {
  return cabinets_.count(number) != 0;
}

// The index holds positions in parts_.groups, not names, so it must be rebuilt whenever that list
// is replaced.
void Centre::IndexGroups() {
  groups_of_.clear();
  for (std::size_t g = 0; g < parts_.groups.size(); ++g)
    for (const int n : parts_.groups[g].second) groups_of_[n].push_back(g);
}

void Centre::CabinetsChanged(const std::vector<int>& removed, const std::vector<int>& added,
                             std::vector<std::pair<std::string, std::vector<int>>> groups,
                             std::vector<Publication>& out) {
  // Done while the old list is still at hand. An empty retained payload makes the broker drop the
  // retained state of a group that no longer exists.
  for (const auto& g : parts_.groups)
    if (std::none_of(groups.begin(), groups.end(),
                     [&](const auto& n) { return n.first == g.first; }))
      out.push_back({GroupTopic(g.first, "state"), "", true});
  parts_.groups = std::move(groups);
  IndexGroups();
  TakeNumbers();
  const auto stays = [this](int n) {
    return std::binary_search(numbers_.begin(), numbers_.end(), n);
  };
  for (const int n : removed) {
    // A number that is listed as removed but still at the site keeps its topics; if it is also
    // listed as added, the loop below starts it afresh.
    if (stays(n)) continue;
    cabinets_.erase(n);
    if (parts_.schedules) out.push_back({CabinetTopic(n, "schedule"), "", true});
    // The list is cleared only where open_listed_ says that a non-empty one was published; erase
    // returns 0 for the others.
    if (open_listed_.erase(n) > 0) out.push_back({CabinetTopic(n, "events/open"), "", true});
    if (parts_.discovery)
      for (DiscoveryMessage& m : DiscoveryRemovals(client_id_, n))
        out.push_back({std::move(m.topic), std::move(m.payload), true});
  }
  for (const int n : added) {
    if (!stays(n)) continue;
    // The empty facts make the next reading count as the first. Whether the schedule is followed
    // is taken from the snapshot now, so that the schedule message published next is right.
    cabinets_[n] = Followed{{}, Following(site_.Snapshot(n)), std::nullopt};
    PublishSchedule(n, out);
    if (parts_.discovery) {
      const CabinetSnapshot& c = site_.Snapshot(n);
      for (DiscoveryMessage& m :
           DiscoveryMessages(topics_, client_id_, {n, c.name}, parts_.software_version))
        out.push_back({std::move(m.topic), std::move(m.payload), true});
    }
  }
  // Comes last because PublishGroup leaves out members without an entry in cabinets_, and the
  // loops above have just changed those.
  for (const auto& g : parts_.groups) PublishGroup(g, out);
}

std::string Centre::CabinetTopic(int number, const char* leaf) const {
  return topics_.prefix() + "/" + std::to_string(number) + "/" + leaf;
}

std::string Centre::GroupTopic(const std::string& name, const char* leaf) const {
  return topics_.prefix() + "/group/" + name + "/" + leaf;
}

// The topics to subscribe to. They have to agree with what Handle recognises: a new kind of
// message needs its filter here and its branch there. The set topic of a single cabinet is not
// among them, and Handle leaves that one to its caller.
std::vector<std::string> Centre::Filters() const {
  std::vector<std::string> out;
  const std::string& p = topics_.prefix();
  if (parts_.schedules) {
    out.push_back(p + "/+/schedule/set");
    out.push_back(p + "/group/+/schedule/set");
  }
  out.push_back(p + "/group/+/set");
  if (parts_.journal) out.push_back(p + "/+/event/ack");
  out.push_back(RequestFilter(topics_));
  if (parts_.discovery) {
    out.push_back(std::string(kDiscoveryPrefix) + "/status");
    // The broker's retained configs of this gateway's node: those of cabinets that left the
    // site file are taken away.
    out.push_back(std::string(kDiscoveryPrefix) + "/+/" + DiscoveryNode(client_id_) + "/+/config");
  }
  return out;
}

// Mode 1 is the one SchedulePush commands for a coordinated schedule. A cabinet that is offline or
// has not replied yet does not count as following, whatever its mode value says.
bool Centre::Following(const CabinetSnapshot& c) const {
  return c.online && c.replies > 0 && c.values[device::piMode] == 1.0;
}

void Centre::PublishSchedule(int number, std::vector<Publication>& out) {
  if (!parts_.schedules) return;
  const auto now = parts_.local_standard_now();
  // The brackets would create a missing entry and so make the number known, which is why callers
  // pass only numbers that already have one.
  Followed& f = cabinets_[number];
  out.push_back({CabinetTopic(number, "schedule"),
                 parts_.schedules->StateMessage(number, f.following, now), true});
  // The next switch is reckoned from the same moment as the message, so no switch can fall between
  // the two. Changed publishes again once this time has passed.
  f.schedule_due = parts_.schedules->NextSwitch(number, now);
}

void Centre::PublishGroup(const std::pair<std::string, std::vector<int>>& group,
                          std::vector<Publication>& out) {
  std::vector<groups::MemberFacts> members;
  for (const int n : group.second) {
    // A group may name a number that is not followed; it is left out of the summary.
    if (!Known(n)) continue;
    const CabinetSnapshot& c = site_.Snapshot(n);
    groups::MemberFacts m;
    m.number = n;
    m.online = c.online;
    m.fault = c.values[device::piFault] > 0;
    for (std::size_t k = 0; k < 3; ++k) {
      m.commanded[k] = On(c, device::piSetOut1 + static_cast<int>(k));
      // What an output reports needs at least one reply, while what it is commanded to do is known
      // without one.
      m.reported[k] = c.replies > 0 && On(c, device::piOut1 + static_cast<int>(k));
    }
    members.push_back(m);
  }
  out.push_back({GroupTopic(group.first, "state"),
                 groups::GroupStateMessage(groups::Summarize(group.first, members)), true});
}

void Centre::PublishOpen(int number, std::vector<Publication>& out) {
  if (!parts_.journal) return;
  Json open = Json::array();
  for (const journal::Event& e : parts_.journal->Find({.cabinets = {number}, .open_only = true}))
    open.push_back(EventJson(e));
  // Remembers which cabinets have a non-empty list at the broker, so that Connected can replace it
  // and CabinetsChanged can remove it.
  if (open.empty()) open_listed_.erase(number);
  else open_listed_.insert(number);
  // With the replace handler, invalid UTF-8 in an event's text becomes a replacement character;
  // the default handler would throw.
  out.push_back({CabinetTopic(number, "events/open"),
                 open.dump(-1, ' ', false, Json::error_handler_t::replace), true});
}

void Centre::Record(journal::Event event, std::vector<Publication>& out) {
  if (!parts_.journal) return;
  // Events are stamped here, so those that build them need no clock.
  event.at_ms = parts_.utc_now_ms();
  parts_.journal->Add(event);
  out.push_back({CabinetTopic(event.cabinet, "event"), EventJson(event).dump(-1, ' ', false,
                                                                             Json::error_handler_t::replace),
                 false});
  // Must follow Add, since PublishOpen asks the journal for the open events and has to find this
  // one. The event itself goes out unretained, the list of open ones retained.
  if (event.open) PublishOpen(event.cabinet, out);
}

void Centre::Republish(const CabinetSnapshot& c, std::vector<Publication>& out) {
  const auto it = cabinets_.find(c.number);
  if (it == cabinets_.end()) return;
  // Refreshed first because the schedule message carries it.
  it->second.following = Following(c);
  PublishSchedule(c.number, out);
  if (parts_.discovery) Discover(c, out);
}

void Centre::Discover(const CabinetSnapshot& c, std::vector<Publication>& out) {
  for (DiscoveryMessage& m :
       DiscoveryMessages(topics_, client_id_, {c.number, c.name}, parts_.software_version))
    out.push_back({std::move(m.topic), std::move(m.payload), true});
}

void Centre::Connected(std::vector<Publication>& out) {
  // The open events in one query; a cabinet whose list was published before gets it again
  // even when it is empty now.
  if (parts_.journal) {
    std::map<int, Json> open;
    for (const journal::Event& e : parts_.journal->Find({.open_only = true, .limit = 1000000}))
      open[e.cabinet].push_back(EventJson(e));
    // try_emplace adds an empty list only for cabinets that have no open event now, overwriting
    // the old list at the broker. It has to run before open_listed_ is cleared and built anew from
    // the lists that are not empty.
    for (const int n : open_listed_) open.try_emplace(n, Json::array());
    open_listed_.clear();
    for (auto& [number, list] : open) {
      if (!list.empty()) open_listed_.insert(number);
      out.push_back({CabinetTopic(number, "events/open"),
                     list.dump(-1, ' ', false, Json::error_handler_t::replace), true});
    }
  }
  for (const auto& g : parts_.groups) PublishGroup(g, out);
}

void Centre::Rediscover(std::vector<Publication>& out) {
  if (!parts_.discovery) return;
  for (const int n : numbers_) Discover(site_.Snapshot(n), out);
}

void Centre::Changed(const CabinetSnapshot& c, std::vector<Publication>& out) {
  const auto it = cabinets_.find(c.number);
  if (it == cabinets_.end()) return;
  Followed& f = it->second;  // stays where it is: nothing below adds a cabinet
  FactsOf(c, reading_);
  // Most of the work is skipped for a reading with unchanged facts. The events are detected before
  // f.facts is replaced, as they come from the difference between the two.
  if (reading_ != f.facts) {
    for (journal::Event& e : journal::DetectEvents(c.number, f.facts, reading_))
      Record(std::move(e), out);
    // What is kept is drawn from both the old facts and the new ones, not simply the last reading.
    f.facts = journal::Remembered(f.facts, reading_);
  }
  const bool following = Following(c);
  // No timer runs here: a switch due at 06:00 is noticed at the first call from 06:00 on, even
  // when the mode is unchanged. PublishSchedule then sets the next due time, which keeps the
  // following calls quiet.
  const bool passed = parts_.schedules && f.schedule_due &&
                      parts_.local_standard_now() >= *f.schedule_due;
  if (following != f.following || passed) {
    f.following = following;
    PublishSchedule(c.number, out);
  }
  // The groups are published on each call, also when the facts are the same, since the outputs
  // they sum up are not all part of those facts.
  if (const auto g = groups_of_.find(c.number); g != groups_of_.end())
    for (const std::size_t i : g->second) PublishGroup(parts_.groups[i], out);
}

void Centre::CommandAnswered(int number, bool taken, const std::string& what,
                             const std::string& who, std::vector<Publication>& out) {
  journal::Event e;
  e.cabinet = number;
  e.kind = taken ? journal::EventKind::kCommandTaken : journal::EventKind::kCommandRefused;
  e.detail = what;
  e.who = who;
  Record(std::move(e), out);
}

// Applies a push to one cabinet and returns the answer as JSON text. parts_.schedules must be set,
// which Handle checks beforehand. The refusals have an order: an unknown cabinet first, then
// read-only, then whatever Push decides.
std::string Centre::SchedulePush(int number, const schedules::CompiledPush& push, bool& taken) {
  schedules::PushOutcome outcome;
  if (!Known(number)) {
    outcome.refusal = schedules::PushRefusal::kUnknownCabinet;
    outcome.detail = "no such cabinet on this gateway";
  } else if (site_.read_only() && push.refusal == schedules::PushRefusal::kNone) {
    // Read-only is given only for a push that is valid in itself; a faulty one goes on to Push
    // with its own refusal.
    outcome.refusal = schedules::PushRefusal::kReadOnly;
    outcome.detail = "the gateway is read-only";
  } else {
    outcome = parts_.schedules->Push(number, push);
  }
  taken = outcome.refusal == schedules::PushRefusal::kNone;
  if (taken) {
    site_.SetScheduleFile(number, outcome.path);
    // The mode is commanded after the cabinet has been given the new file. The command carries no
    // outputs.
    if (push.coordinated) site_.Command(number, CabinetCommand{1, std::nullopt});
  }
  if (Known(number)) {
    journal::Event e;
    e.cabinet = number;
    e.kind = taken ? journal::EventKind::kSchedulePushed : journal::EventKind::kScheduleRefused;
    const schedules::InForce* f = parts_.schedules->Find(number);
    e.detail = taken ? (f ? f->digest : std::string())
                     : std::string(schedules::PushRefusalCode(outcome.refusal)) + ": " +
                           outcome.detail;
    e.who = "mqtt";
    // There is no publication list here, so the event waits in pending_ until Handle records it
    // right after this call.
    pending_.push_back(std::move(e));
  }
  // Looked up after Push, so that the answer is based on what is in force now.
  return schedules::PushAnswer(push, outcome, parts_.schedules->Find(number));
}

// True means that the topic belongs here, even if the message was ignored or refused; false leaves
// it to the caller. The order of the branches counts: discovery topics and requests are sorted out
// before the topics of schedules, groups and acknowledgements are parsed.
bool Centre::Handle(std::string_view topic, std::string_view payload, bool retained,
                    std::vector<Publication>& out, std::string& log) {
  const std::string& p = topics_.prefix();
  // Home Assistant came back: everything announced again.
  if (parts_.discovery && topic == std::string(kDiscoveryPrefix) + "/status") {
    if (payload == "online") {
      Rediscover(out);
      log = Say(LogText::kMqttHomeAssistantOnline);
    }
    return true;
  }
  if (parts_.discovery) {
    if (const auto n = DiscoveredNumber(client_id_, topic)) {
      // Only a retained config of a number no longer known is taken away. An empty payload is
      // itself such a removal and must not cause another.
      if (retained && !payload.empty() && !Known(*n)) {
        out.push_back({std::string(topic), "", true});
        log = Say(LogText::kMqttDiscoveryRemoved, {std::to_string(*n)});
      }
      return true;
    }
    if (topic.starts_with(std::string(kDiscoveryPrefix) + "/")) return true;
  }
  if (const auto request = HandleRequest(topics_, parts_.management, topic, payload);
      request.answer_topic) {
    // The broker hands out a retained message again at a new subscription, so no answer is
    // published for one; it is only logged.
    if (!retained) out.push_back({*request.answer_topic, request.answer, false});
    log = retained ? Say(LogText::kMqttRetainedRequest, {Printable(topic)}) : request.log;
    return true;
  }
  const auto schedule_set = ParseCentreTopic(p, topic, "schedule/set");
  const auto group_set = ParseCentreTopic(p, topic, "set");
  const auto ack = ParseCentreTopic(p, topic, "event/ack");
  const bool group_command = group_set && group_set->group;
  // A set topic counts only for a group and an acknowledgement only for a single cabinet.
  if (!schedule_set && !group_command && !(ack && !ack->group)) return false;
  // A retained command would be carried out again after every new subscription, long after it was
  // meant. An empty payload is how a retained message is deleted, not a command.
  if (retained || payload.empty()) {
    log = Say(LogText::kMqttRetainedOrEmpty, {Printable(topic)});
    return true;
  }

  if (schedule_set) {
    if (!parts_.schedules) return false;  // the caller gives it a desk, with or without a folder
    const schedules::CompiledPush push = schedules::CompilePush(payload, parts_.local_standard_now());
    // Kind, level and id together form the key, so the same id sent to another group or as a group
    // command is a different one. A push without an id is not checked for repeats.
    const std::string key = "schedule\n" + schedule_set->level + '\n' + push.id.value_or("");
    if (push.id && recent_.Seen(key, RecentIds::Clock::now())) {
      log = Say(LogText::kMqttScheduleAgain, {Printable(topic)});
      return true;
    }
    // A cabinet's level that is no number of this gateway's names no member: unknown_cabinet.
    std::vector<int> members;
    // Stays true for a single cabinet; for a group it tells an unknown name from a group without
    // members, as both leave the list empty.
    bool known = true;
    if (schedule_set->group) {
      known = false;
      for (const auto& g : parts_.groups)
        if (g.first == schedule_set->level) members = g.second, known = true;
    } else {
      members.push_back(schedule_set->number && Known(*schedule_set->number)
                            ? *schedule_set->number
                            : INT32_MIN);
    }
    Json results = Json::array();
    std::string answer;
    int taken_count = 0;
    for (const int n : members) {
      bool taken = false;
      answer = SchedulePush(n, push, taken);
      taken_count += taken ? 1 : 0;
      // Recorded member by member, so that each event is published before the next cabinet is
      // tried.
      for (journal::Event& e : pending_) Record(std::move(e), out);
      pending_.clear();
      // Published after a refusal as well.
      if (Known(n)) PublishSchedule(n, out);
      Json one = Json::parse(answer);
      // The group's answer carries the id once at its top, so it is taken out of the members'
      // answers.
      one.erase("id");
      results.push_back({{"number", n}, {"answer", std::move(one)}});
    }
    // For a single cabinet the answer of SchedulePush goes out as it is; the collected results
    // serve groups alone.
    if (schedule_set->group) {
      Json j = Json::object();
      // The id is kept as JSON text, so parsing it gives the sender its own type back: 7 stays a
      // number and "7" a string.
      if (push.id) j["id"] = Json::parse(*push.id, nullptr, false);
      j["group"] = schedule_set->level;
      if (!known) j["error"] = "no group " + Printable(schedule_set->level, 60) + " on this gateway";
      j["results"] = std::move(results);
      answer = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    out.push_back({(schedule_set->group ? GroupTopic(schedule_set->level, "schedule/result")
                                        : p + "/" + schedule_set->level + "/schedule/result"),
                   answer, false});
    log = Say(LogText::kMqttSchedule,
              {Printable(topic), push.id ? Say(LogText::kWithId, {*push.id}) : std::string(),
               std::to_string(taken_count), std::to_string(members.size()),
               push.refusal != schedules::PushRefusal::kNone
                   ? std::string(" (") + schedules::PushRefusalCode(push.refusal) + ")"
                   : std::string()});
    return true;
  }

  if (group_command) {
    // Null means that no group has this name, which differs from a group with an empty list.
    const std::vector<int>* members = nullptr;
    for (const auto& g : parts_.groups)
      if (g.first == group_set->level) members = &g.second;
    const ParsedCommand parsed = ParseCommand(payload);
    if (parsed.id && recent_.Seen("group\n" + group_set->level + '\n' + *parsed.id, RecentIds::Clock::now())) {
      log = Say(LogText::kMqttGroupCommandAgain, {Printable(topic)});
      return true;
    }
    std::vector<groups::MemberResult> results;
    if (members) {
      for (const int n : *members) {
        groups::MemberResult r;
        r.number = n;
        // A payload that cannot be read is reported once for each member. Such refusals, and those
        // for read-only, are not journaled: CommandAnswered is reached only after the cabinet was
        // really asked.
        if (!parsed.command) {
          r.reason = RefusalCode(parsed.refusal);
          r.detail = parsed.detail;
        } else if (site_.read_only()) {
          r.reason = "read_only";
          r.detail = "the gateway is read-only";
        } else {
          // Built anew for each member, because it draws on the outputs that this cabinet is
          // commanded to now.
          const CabinetCommand command = WithCommandedOutputs(parsed, Commanded(site_.Snapshot(n)));
          const CommandRefusal refusal = site_.Command(n, command);
          r.taken = refusal == CommandRefusal::kNone;
          if (!r.taken) {
            r.reason = RefusalCode(RefusalOf(refusal));
            r.detail = "refused by the cabinet's records";
          }
          CommandAnswered(n, r.taken, r.taken ? CommandText(command) : r.reason, "mqtt", out);
        }
        results.push_back(std::move(r));
      }
    }
    std::string answer =
        groups::GroupAnswerMessage(group_set->level, parsed.id ? &*parsed.id : nullptr, results);
    if (!members) {
      Json j = Json::parse(answer);
      // The error is added to the finished answer, whose result list is empty for an unknown
      // group.
      j["error"] = "no group " + group_set->level.substr(0, 60) + " on this gateway";
      answer = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    out.push_back({GroupTopic(group_set->level, "set/result"), answer, false});
    std::size_t taken = 0;
    for (const auto& r : results) taken += r.taken ? 1 : 0;
    log = Say(LogText::kMqttGroupCommand,
              {Printable(topic), std::to_string(taken), std::to_string(results.size())});
    return true;
  }

  // An acknowledgement: {"id": 17, "by": "operator 5"}, or {"by": ...} for every open event.
  if (!parts_.journal || !ack->number || !Known(*ack->number)) {
    log = Say(LogText::kMqttAckNoCabinet, {Printable(topic)});
    return true;
  }
  // A payload that is too long or holds a NUL byte becomes a JSON null without being parsed. With
  // exceptions turned off, malformed text gives a discarded value. Neither is an object, so both
  // are refused below.
  const Json j = payload.size() <= kMaxAckBytes && payload.find('\0') == std::string_view::npos
                     ? Json::parse(payload.begin(), payload.end(), nullptr, false)
                     : Json(nullptr);
  // The id may be absent, but one of another type is refused; otherwise a mistyped id could be
  // taken for none and close every open event.
  const bool id_ok = !j.is_object() ? false : !j.contains("id") || j["id"].is_number_integer();
  const bool by_ok = j.is_object() && j.contains("by") && j["by"].is_string() &&
                     !j["by"].get_ref<const std::string&>().empty() &&
                     j["by"].get_ref<const std::string&>().size() <= 128;
  if (!id_ok || !by_ok) {
    log = Say(LogText::kMqttAckRefused, {Printable(topic)});
    return true;
  }
  std::optional<std::int64_t> id;
  if (j.contains("id")) id = j["id"].get<std::int64_t>();
  const auto closed =
      parts_.journal->Acknowledge(*ack->number, id, j["by"].get<std::string>(), parts_.utc_now_ms());
  // Each closed event is published again on the event topic, so listeners learn of the
  // acknowledgement.
  for (const journal::Event& e : closed)
    out.push_back({CabinetTopic(*ack->number, "event"),
                   EventJson(e).dump(-1, ' ', false, Json::error_handler_t::replace), false});
  // Comes after Acknowledge so that the list no longer holds what was just closed; it is published
  // even if nothing was.
  PublishOpen(*ack->number, out);
  log = Say(LogText::kMqttAcknowledged, {std::to_string(closed.size()), std::to_string(*ack->number),
                                         Printable(j["by"].get<std::string>(), 60)});
  return true;
}

}  // namespace toran::gateway::mqtt
