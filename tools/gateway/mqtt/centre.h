#pragma once
// What a city's lighting service does from the centre through the gateway's MQTT client, on
// top of each cabinet's state and commands:
//   <prefix>/<number>/schedule/set         a year schedule pushed (schedules/schedule_push.h);
//   <prefix>/<number>/schedule/result      its answer;
//   <prefix>/<number>/schedule             retained: the schedule in force
//                                          (schedules/schedule_desk.h);
//   <prefix>/group/<name>/schedule/set     the same for every member, one answer
//                                          (.../schedule/result) with each member's result;
//   <prefix>/group/<name>/set              a cabinet's command for every member; its one
//                                          answer on .../set/result (groups/group_state.h);
//   <prefix>/group/<name>/state            retained: the group as one;
//   <prefix>/<number>/event                each event of the journal as it happens (not
//                                          retained);
//   <prefix>/<number>/event/ack            {"id": 17, "by": "operator 5"}, or without "id"
//                                          every open event of the cabinet: acknowledged;
//   <prefix>/<number>/events/open          retained: the cabinet's open events;
//   <prefix>/gateway/<client id>/request/<name>  the management requests (management.h);
//   homeassistant/...                      Home Assistant's discovery (discovery.h), when on.
// On the loop thread; it hands what to publish to its caller.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tools/gateway/journal/event_detector.h"
#include "tools/gateway/journal/event_journal.h"
#include "tools/gateway/mqtt/cabinet_source.h"
#include "tools/gateway/mqtt/management.h"
#include "tools/gateway/mqtt/recent_ids.h"
#include "tools/gateway/mqtt/topics.h"
#include "tools/gateway/schedules/schedule_desk.h"

namespace toran::gateway::mqtt {

struct Publication {
  std::string topic, payload;
  bool retain = false;
};

struct CentreParts {
  schedules::ScheduleDesk* schedules = nullptr;  // null: schedules are not pushed
  journal::EventJournal* journal = nullptr;      // null: no events
  std::vector<std::pair<std::string, std::vector<int>>> groups;  // members in site order
  bool discovery = false;                        // Home Assistant's
  std::string software_version;
  ManagementSource management;
  std::function<std::chrono::sys_seconds()> local_standard_now;  // the cabinets' clock
  std::function<std::int64_t()> utc_now_ms;
};

class Centre {
 public:
  Centre(Topics topics, std::string client_id, CabinetSource& site, CentreParts parts);

  // The subscriptions beside the commands'.
  std::vector<std::string> Filters() const;
  // A message on one of them; false when the topic is none of the centre's.
  bool Handle(std::string_view topic, std::string_view payload, bool retained,
              std::vector<Publication>& out, std::string& log);
  // At every connection: the open events and the groups.
  void Connected(std::vector<Publication>& out);
  // At every connection, for each cabinet in its turn (the caller paces them with what the
  // broker takes): its schedule's state and its discovery.
  void Republish(const CabinetSnapshot& cabinet, std::vector<Publication>& out);
  // A cabinet's change: its events, its groups' states, its schedule's state when it changed.
  void Changed(const CabinetSnapshot& cabinet, std::vector<Publication>& out);
  // A command answered (on a cabinet's own topic, or a Modbus client's): its event.
  void CommandAnswered(int number, bool taken, const std::string& what, const std::string& who,
                       std::vector<Publication>& out);
  // A reload changed the site's cabinets (the source's Numbers() are the new ones) and its
  // groups: a removed cabinet's retained topics here (schedule, open events, discovery) and
  // a group's that is gone are cleared, an added (or built anew) cabinet's published and its
  // journal's facts started from nothing known, every group's state published again. A
  // cabinet that stays keeps its facts.
  void CabinetsChanged(const std::vector<int>& removed, const std::vector<int>& added,
                       std::vector<std::pair<std::string, std::vector<int>>> groups,
                       std::vector<Publication>& out);
  // Home Assistant's discovery again (homeassistant/status said "online").
  void Rediscover(std::vector<Publication>& out);

 private:
  void Record(journal::Event event, std::vector<Publication>& out);
  void Discover(const CabinetSnapshot& cabinet, std::vector<Publication>& out);
  void IndexGroups();
  void TakeNumbers();             // the source's, ascending
  bool Known(int number) const;  // a cabinet of the site
  void PublishOpen(int number, std::vector<Publication>& out);
  void PublishSchedule(int number, std::vector<Publication>& out);
  void PublishGroup(const std::pair<std::string, std::vector<int>>& group,
                    std::vector<Publication>& out);
  bool Following(const CabinetSnapshot& cabinet) const;
  std::string CabinetTopic(int number, const char* leaf) const;
  std::string GroupTopic(const std::string& name, const char* leaf) const;
  std::string SchedulePush(int number, const schedules::CompiledPush& push, bool& taken);

  Topics topics_;
  std::string client_id_;
  CabinetSource& site_;
  CentreParts parts_;
  std::vector<int> numbers_;  // the site's cabinets, ascending
  // What is kept of each of them, in one entry: a change looks it up once.
  struct Followed {
    journal::CabinetFacts facts;  // what the journal compares the next reading with
    bool following = false;       // whether it follows its year schedule
    std::optional<std::chrono::sys_seconds> schedule_due;  // its schedule's next switch
  };
  std::unordered_map<int, Followed> cabinets_;
  journal::CabinetFacts reading_;  // a change's facts, kept from change to change
  std::map<int, std::vector<std::size_t>> groups_of_;  // cabinet -> its groups' indices
  std::set<int> open_listed_;  // cabinets whose retained list of open events is not empty
  std::vector<journal::Event> pending_;  // a push's event, recorded once it is answered
  RecentIds recent_;
};

}  // namespace toran::gateway::mqtt
