#pragma once
// The year schedules of a gateway's cabinets: which file each cabinet's plug-in reads, what is
// in it, and the pushes that replace it. A cabinet starts with the schedule its site file
// names, or with the one last pushed to it when the schedule folder holds one (a push outlives
// a restart). A push is written into the schedule folder, and the cabinet's record is pointed
// at it by the caller. On the loop thread.
#include <chrono>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "exchange/year_schedule.h"
#include "tools/gateway/schedules/schedule_folder.h"
#include "tools/gateway/schedules/schedule_push.h"

namespace toran::gateway::schedules {

struct InForce {
  std::string path;    // the file the plug-in reads; empty: no schedule
  std::string digest;  // SHA-256 of the file; empty when it cannot be read
  ScheduleSource source = ScheduleSource::kSiteFile;
  std::optional<int> year;                         // the sun's, for sun rules
  std::optional<exchange::YearSchedule> schedule;  // as the file reads
  std::string problem;  // why the file cannot be read (missing, no schedule): "no schedule applies"
};

struct PushOutcome {
  PushRefusal refusal = PushRefusal::kNone;
  std::string detail;
  std::string path;  // the file now in force, when taken
};

class ScheduleDesk {
 public:
  // folder: where pushes go; nothing: pushes are refused (no_schedule_folder).
  explicit ScheduleDesk(std::optional<ScheduleFolder> folder) : folder_(std::move(folder)) {}

  // At start: the cabinet's schedule, the one pushed last when the folder has it, else the
  // site file's (empty: none). The path the plug-in is to read.
  std::string Adopt(int number, const std::string& site_path);
  PushOutcome Push(int number, const CompiledPush& push);
  const InForce* Find(int number) const;

  // <prefix>/<number>/schedule, retained:
  //   {"digest": "…", "source": "sun", "year": 2027, "file": "/var/lib/…/7.bin",
  //    "following": true, "problem": null,
  //    "next": {"output1": [{"at": "2027-01-03T16:42:00", "on": true}, …], "output2": …}}
  // Times are the cabinet's local standard time, as its clock counts them.
  std::string StateMessage(int number, bool following,
                           std::chrono::sys_seconds local_standard_now) const;
  // The earliest next switch of the cabinet's schedule after now, for knowing when its state
  // message is due again; nothing when it never switches.
  std::optional<std::chrono::sys_seconds> NextSwitch(int number,
                                                     std::chrono::sys_seconds now) const;

 private:
  struct NextCache {
    nlohmann::ordered_json text;  // "next" of the state message
    std::chrono::sys_seconds from{};
    std::optional<std::chrono::sys_seconds> until;  // the first of them; nothing: never
  };
  InForce Read(const std::string& path) const;
  std::string Message(const InForce* f, bool following, std::chrono::sys_seconds now) const;
  nlohmann::ordered_json NextText(const InForce& f, std::chrono::sys_seconds now) const;
  std::optional<ScheduleFolder> folder_;
  std::map<int, InForce> cabinets_;
  mutable std::map<std::string, NextCache> next_;  // by digest
  mutable std::string no_schedule_;  // the message of a cabinet without a schedule
};

// The answer on <prefix>/<number>/schedule/result:
//   {"id": "s-1", "result": "taken", "digest": "…", "source": "sun", "year": 2027}
//   {"id": "s-1", "result": "refused", "reason": "bad_schedule", "detail": "…",
//    "mistakes": [{"line": 2, "message": "…"}]}
std::string PushAnswer(const CompiledPush& push, const PushOutcome& outcome,
                       const InForce* in_force);

}  // namespace toran::gateway::schedules
