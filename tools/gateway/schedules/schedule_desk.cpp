/*
 * Keeps one InForce record for each cabinet and turns it into the JSON that is published. Adopt
 * fills the record at start and Push replaces it; both go through Read, so a record describes the
 * bytes found on disk. In the schedule folder a cabinet has NUMBER.bin, the schedule, and
 * NUMBER.json, a note tied to it by digest. The const methods also write the mutable caches next_
 * and no_schedule_, without a lock, so they too belong on the one thread.
 */
#include "tools/gateway/schedules/schedule_desk.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "exchange/schedule_file.h"
#include "tools/gateway/schedules/schedule_digest.h"
#include "tools/gateway/schedules/switching_moments.h"

namespace toran::gateway::schedules {

namespace {

using Json = nlohmann::ordered_json;

// An empty file gives an empty vector, not a failure; nothing is returned only when opening or
// reading fails.
std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The time is already local, so no zone is applied or written: 60120 seconds into a day gives
// "T16:42:00". floor, unlike a cast, keeps the time of day positive before 1970 as well.
std::string LocalText(std::chrono::sys_seconds t) {
  const auto day = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::year_month_day ymd{day};
  const std::chrono::hh_mm_ss hms{t - day};
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return text;
}

// A source added to the enum has to join this list too, or Adopt reads its note back as kFile.
std::optional<ScheduleSource> SourceOfName(const std::string& name) {
  for (const ScheduleSource s : {ScheduleSource::kText, ScheduleSource::kSun,
                                 ScheduleSource::kFile, ScheduleSource::kSiteFile})
    if (name == SourceName(s)) return s;
  return std::nullopt;
}

}  // namespace

// The path is kept on failure, and the digest is set before the parse error is looked at, so a
// file that is no schedule can still be named by both in the state message. An empty path is no
// problem, just no schedule.
InForce ScheduleDesk::Read(const std::string& path) const {
  InForce f;
  f.path = path;
  if (path.empty()) return f;
  const auto bytes = ReadBytes(path);
  if (!bytes) {
    f.problem = "the file cannot be read: no schedule applies";
    return f;
  }
  const exchange::ReadSchedule read = exchange::ReadScheduleFile(*bytes);
  f.digest = Sha256Hex(*bytes);
  if (!read.error.empty()) {
    f.problem = "not a schedule file (" + read.error + "): no schedule applies";
    return f;
  }
  f.schedule = read.schedule;
  return f;
}

std::string ScheduleDesk::Adopt(int number, const std::string& site_path) {
  InForce f;
  const std::string name = std::to_string(number);
  // Being readable is enough to win over the site's file: a pushed file that does not parse is
  // still adopted, with its problem set.
  if (folder_ && ReadBytes(folder_->PathOf(name + ".bin"))) {
    f = Read(folder_->PathOf(name + ".bin"));
    f.source = ScheduleSource::kFile;
    if (const auto about = ReadBytes(folder_->PathOf(name + ".json"))) {
      const Json j = Json::parse(about->begin(), about->end(), nullptr, false);
      // The note counts only for the very file it was written for. With another digest, or when it
      // is not a JSON object, the source stays kFile and the year empty.
      if (j.is_object() && j.value("digest", "") == f.digest) {
        f.source = SourceOfName(j.value("source", "")).value_or(ScheduleSource::kFile);
        if (j.contains("year") && j["year"].is_number_integer()) f.year = j["year"].get<int>();
      }
    }
  } else {
    f = Read(site_path);
    f.source = ScheduleSource::kSiteFile;
  }
  cabinets_[number] = f;
  return f.path;
}

// Each refusal returns before cabinets_ is touched, so the earlier schedule stays in force in the
// record. The .bin goes first: if the note does not follow, the old note's digest no longer fits
// the new file and Adopt ignores it.
PushOutcome ScheduleDesk::Push(int number, const CompiledPush& push) {
  PushOutcome out;
  if (push.refusal != PushRefusal::kNone) {
    out.refusal = push.refusal;
    out.detail = push.detail;
    return out;
  }
  if (!folder_) {
    out.refusal = PushRefusal::kNoFolder;
    out.detail = "the gateway's configuration names no schedule folder (schedule_folder =)";
    return out;
  }
  const std::string name = std::to_string(number);
  if (std::string why = folder_->Replace(name + ".bin", push.file); !why.empty()) {
    out.refusal = PushRefusal::kNotWritten;
    out.detail = std::move(why);
    return out;
  }
  InForce f = Read(folder_->PathOf(name + ".bin"));
  f.source = push.source;
  f.year = push.year;
  // What the gateway knows of the file beside it, for the next start; the file holds only the
  // schedule.
  Json about = {{"digest", f.digest}, {"source", SourceName(push.source)}};
  if (push.year) about["year"] = *push.year;
  const std::string text = about.dump();
  folder_->Replace(name + ".json", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  out.path = f.path;
  cabinets_[number] = std::move(f);
  return out;
}

// The pointer outlives pushes to other cabinets, since a std::map does not move its elements, but
// the next Push or Adopt for this number changes what it points at.
const InForce* ScheduleDesk::Find(int number) const {
  const auto it = cabinets_.find(number);
  return it == cabinets_.end() ? nullptr : &it->second;
}

std::string ScheduleDesk::StateMessage(int number, bool following,
                                       std::chrono::sys_seconds now) const {
  const InForce* f = Find(number);
  // Most cabinets of a city have no schedule of their own: their message is one text, written
  // once (a republish writes it for every cabinet).
  if (f == nullptr || (f->path.empty() && f->digest.empty() && f->problem.empty() && !f->year &&
                       !f->schedule)) {
    // One text serves at any time: without a record, Message uses neither now nor following.
    if (no_schedule_.empty()) no_schedule_ = Message(nullptr, false, now);
    return no_schedule_;
  }
  return Message(f, following, now);
}

std::string ScheduleDesk::Message(const InForce* f, bool following,
                                  std::chrono::sys_seconds now) const {
  Json j = Json::object();
  j["digest"] = f && !f->digest.empty() ? Json(f->digest) : Json(nullptr);
  j["source"] = f && !f->path.empty() ? Json(SourceName(f->source)) : Json(nullptr);
  j["year"] = f && f->year ? Json(*f->year) : Json(nullptr);
  j["file"] = f && !f->path.empty() ? Json(f->path) : Json(nullptr);
  j["following"] = following && f && f->schedule;
  j["problem"] = f && !f->problem.empty() ? Json(f->problem) : Json(nullptr);
  j["next"] = f && f->schedule ? NextText(*f, now) : Json::object();
  // Invalid UTF-8, in a path say, is written as the replacement character; by default dump would
  // throw.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Many cabinets of a city share one schedule: its next switches are worked out once, and again
// only once the first of them has passed.
nlohmann::ordered_json ScheduleDesk::NextText(const InForce& f, std::chrono::sys_seconds now) const {
  NextCache& cached = next_[f.digest];
  // Worked out at 12:00 with switches at 16:42 and 23:00, the text serves until 16:41:59 and is
  // made anew at 16:42:00. A now before from means the clock went back, and switches between the
  // two times would be missing from the list. Without until it serves from then on.
  if (cached.text.is_null() || now < cached.from || (cached.until && now >= *cached.until)) {
    const auto switches = NextSwitches(*f.schedule, now);
    Json next = Json::object();
    std::optional<std::chrono::sys_seconds> until;
    for (std::size_t k = 0; k < 3; ++k) {
      Json list = Json::array();
      for (const Switch& s : switches[k]) list.push_back({{"at", LocalText(s.at)}, {"on", s.on}});
      next["output" + std::to_string(k + 1)] = std::move(list);
      // Takes front() as the output's earliest switch, which relies on NextSwitches listing them
      // in time order.
      if (!switches[k].empty() && (!until || switches[k].front().at < *until))
        until = switches[k].front().at;
    }
    cached = {std::move(next), now, until};
  }
  return cached.text;
}

std::optional<std::chrono::sys_seconds> ScheduleDesk::NextSwitch(int number,
                                                                 std::chrono::sys_seconds now) const {
  const InForce* f = Find(number);
  if (!f || !f->schedule) return std::nullopt;
  // Called for its effect on next_, not its result: it renews the entry whose until is read below,
  // which could otherwise be past or not yet filled.
  NextText(*f, now);
  return next_[f->digest].until;
}

// For a push that was taken, in_force has to be looked up after Push, or the answer carries the
// earlier file's digest.
std::string PushAnswer(const CompiledPush& push, const PushOutcome& outcome,
                       const InForce* in_force) {
  Json j = Json::object();
  // The id is held as JSON text and parsed back, so 7 stays a number and "s-1" gets no second pair
  // of quotes.
  if (push.id) j["id"] = Json::parse(*push.id, nullptr, false);
  if (outcome.refusal == PushRefusal::kNone) {
    j["result"] = "taken";
    j["digest"] = in_force ? in_force->digest : "";
    j["source"] = SourceName(push.source);
    j["year"] = push.year ? Json(*push.year) : Json(nullptr);
  } else {
    j["result"] = "refused";
    j["reason"] = PushRefusalCode(outcome.refusal);
    j["detail"] = outcome.detail;
    Json mistakes = Json::array();
    for (const ScheduleMistake& m : push.mistakes)
      mistakes.push_back({{"line", m.line}, {"message", m.message}});
    j["mistakes"] = std::move(mistakes);
  }
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace toran::gateway::schedules
