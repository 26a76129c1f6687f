#include "tools/gateway/site.h"

#include <algorithm>
#include <asio/post.hpp>
#include <chrono>
#include <cstring>
#include <set>
#include <string_view>
#include <unordered_map>

#include "device/catalogue.h"
#include "host/line_capacity.h"
#include "host/text_codes.h"
#include "host_interface/date_time.h"
#include "platform/clock.h"
#include "platform/last_error.h"
#include "tools/gateway/event_log.h"
#include "tools/gateway/log_texts.h"

namespace toran::gateway {

namespace {

// The longest a tick's pass holds the loop before what else waits on it goes first.
constexpr auto kTickSlice = std::chrono::milliseconds(2);

// Whether two objects' settings are the same for their records and lines wherever the file
// has them: the lines they were read from do not count (a line added above an object moves it,
// and changes nothing), nor its groups, which only the MQTT client's centre knows.
bool SameSettings(const host::ObjectConfig& a, const std::string& a_name,
                  const std::string& a_schedule_path, const SiteObject& b) {
  const auto settings = [](host::ObjectConfig o) {
    o.line = o.name_line = o.number_line = o.id_line = o.schedule_line = o.link_line =
        o.replay_line = 0;
    o.groups.clear();
    return o;
  };
  return settings(a) == settings(b.config) && a_name == b.name &&
         a_schedule_path == b.schedule_path;
}

}  // namespace

// The captions of the records, as the host takes them from the description export: the same for
// every cabinet, asked once (24 calls a cabinet were a fifth of the start at 100,000).
struct Site::Captions {
  std::string text[24];
  explicit Captions(const host::PluginTable& plugin) {
    for (int i = 0; i < device::kParamCount; ++i)
      if (plugin.GetParamDescription != nullptr) text[i] = plugin.GetParamDescription(0, i);
  }
};

struct Site::Cabinet {
  // Its settings are the object's own (object->config()); beside them, to see a change at a
  // reload, its name and schedule file as the site file gave them (a pushed schedule points the
  // record elsewhere, not these).
  std::string record_name, schedule_path;
  int report_name = 0;  // what the lines' reports name it by (by_report_)
  std::unique_ptr<host::SimulatedObject> object;
  int line = -1;  // its real line in lines_, or -1: the built-in emulated cabinet
  int unit = 0;
  // The counts the snapshot was made from (-1: none made yet); its records' fields are in it.
  int requests_seen = -1, taken_seen = -1;
  bool dirty = true;  // its records may have changed since the last look
  host::LineClock::time_point last_request{};  // or when it was last not waiting for one
  bool served = true;  // it got a request as often as its poll period and failure limit ask
  std::chrono::milliseconds may_wait{};  // for a request, and still be served
  CabinetSnapshot snapshot;
};

Site::Site(asio::io_context& context, SiteSetup site,
           std::function<void(const std::string&)> event_log, std::FILE* exchange_log,
           std::chrono::milliseconds tick)
    : context_(context),
      config_(std::move(site.gateway)),
      event_log_(std::move(event_log)),
      exchange_log_(exchange_log),
      plugin_(host::LinkedPluginTable()),
      captions_(std::make_unique<const Captions>(plugin_)),
      tick_period_(tick),
      tick_(context) {
  std::function<void(const std::string&)> log;
  if (exchange_log_ != nullptr)
    log = [file = exchange_log_](const std::string& line) {
      std::fputs(line.c_str(), file);
      std::fputc('\n', file);
      std::fflush(file);
    };
  round_ = std::make_unique<host::ExchangeRound>(
      plugin_, &platform::LogTimeNow, std::move(log),
      host::LastErrorAccess{&platform::ClearLastError, &platform::LastErrorText});
  for (std::size_t i = 0; i < site.objects.size(); ++i) {
    auto c = MakeCabinet(std::move(site.objects[i]), UnitAt(i));
    c->line = LineOf(c->object->config().link, nullptr);
    cabinets_.push_back(std::move(c));
  }
  Index();
}

int Site::UnitAt(std::size_t place) const {
  return place < config_.units.size() ? config_.units[place] : static_cast<int>(place) + 1;
}

std::unique_ptr<Site::Cabinet> Site::MakeCabinet(SiteObject o, int unit) {
  auto c = std::make_unique<Cabinet>();
  c->object = std::make_unique<host::SimulatedObject>(o.config, o.name, o.schedule_path,
                                                      captions_->text, exchange_log_ != nullptr);
  c->report_name = next_report_name_++;
  c->unit = unit;
  c->may_wait = host::LongestWithoutRequest(o.config.poll_seconds, o.config.failure_limit);
  c->last_request = host::LineClock::now();
  c->record_name = std::move(o.name);
  c->schedule_path = std::move(o.schedule_path);
  Refresh(*c);
  return c;
}

int Site::LineOf(const host::LineConfig& link, SiteChanges* changes) {
  if (link.kind == host::LineKind::kEmulator) return -1;
  if (const auto it = line_of_.find(link.Name()); it != line_of_.end())
    return static_cast<int>(it->second.first);
  if (!lines_) {
    lines_ = std::make_unique<host::Lines>();
    // A finished exchange is handed to ConvertToIn at once, not at the next tick.
    lines_->OnReports([this] { asio::post(context_, [this] { HandleReports(); }); });
    if (running_) lines_->Start();
  }
  const std::size_t line = lines_->Add(link);  // opened at once when running
  line_of_.emplace(link.Name(), std::pair{line, link});
  if (changes != nullptr) changes->lines_opened.push_back(link.Text());
  return static_cast<int>(line);
}

void Site::Index() {
  by_number_.clear();
  by_report_.clear();
  turns_ = host::LineTurns{};
  for (std::size_t i = 0; i < cabinets_.size(); ++i) {
    Cabinet& c = *cabinets_[i];
    by_number_.emplace(Key(c.object->config()), i);
    by_report_.emplace(c.report_name, i);
    if (c.line >= 0) turns_.Add(static_cast<std::size_t>(c.line), c.report_name);
  }
}

Site::Cabinet* Site::ByReportName(int name) {
  const auto it = by_report_.find(name);
  return it == by_report_.end() ? nullptr : cabinets_[it->second].get();
}

SiteChanges Site::Apply(SiteSetup site) {
  // What the lines reported so far goes to the cabinets that asked for it.
  HandleReports();
  reported_.clear();
  // A tick's pass under way stops: its places in the cabinets are not the new file's.
  ++tick_pass_;
  pass_ = {};
  SiteChanges changes;
  config_ = std::move(site.gateway);
  std::unordered_map<int, std::unique_ptr<Cabinet>> before;
  for (auto& c : cabinets_) before.emplace(Key(c->object->config()), std::move(c));
  cabinets_.clear();
  std::vector<bool> kept;
  for (std::size_t i = 0; i < site.objects.size(); ++i) {
    SiteObject& o = site.objects[i];
    const auto it = before.find(Key(o.config));
    const bool same = it != before.end() && SameSettings(it->second->object->config(), it->second->record_name,
                                                              it->second->schedule_path, o);
    if (same) {
      std::unique_ptr<Cabinet> c = std::move(it->second);
      before.erase(it);
      c->unit = c->snapshot.unit = UnitAt(i);
      cabinets_.push_back(std::move(c));
    } else {
      (it == before.end() ? changes.added : changes.changed).push_back(Key(o.config));
      if (it != before.end()) before.erase(it);
      cabinets_.push_back(MakeCabinet(std::move(o), UnitAt(i)));
    }
    kept.push_back(same);
  }
  // The removed, in the order of their ids.
  for (const auto& [key, c] : before) changes.removed.push_back(key);
  std::sort(changes.removed.begin(), changes.removed.end());
  // A line stays when a cabinet still names it with the same settings.
  std::unordered_map<std::string, const host::LineConfig*> wanted;
  for (const auto& c : cabinets_)
    if (const host::LineConfig& link = c->object->config().link; link.kind != host::LineKind::kEmulator)
      wanted.try_emplace(link.Name(), &link);
  for (auto it = line_of_.begin(); it != line_of_.end();) {
    const auto w = wanted.find(it->first);
    if (w != wanted.end() && *w->second == it->second.second) {
      ++it;
      continue;
    }
    lines_->Retire(it->second.first);
    changes.lines_closed.push_back(it->second.second.Text());
    it = line_of_.erase(it);
  }
  for (std::size_t i = 0; i < cabinets_.size(); ++i) {
    Cabinet& c = *cabinets_[i];
    c.line = LineOf(c.object->config().link, &changes);
    if (!kept[i] && running_) Describe(c);
  }
  Index();
  return changes;
}

Site::~Site() {
  Stop();
}

void Site::Describe(const Cabinet& c) {
  const host::ObjectConfig& o = c.object->config();
  event_log_(
      Say(LogText::kCabinetStarts,
          {c.object->label(),
           c.unit == 0 ? Say(LogText::kNoUnit) : Say(LogText::kUnit, {std::to_string(c.unit)}),
           o.address,
           o.link.kind == host::LineKind::kEmulator ? Say(LogText::kBuiltInEmulated)
                                                    : Say(LogText::kOnLine, {o.link.Text()})}));
}

void Site::Start() {
  for (const auto& c : cabinets_) Describe(*c);
  if (lines_) lines_->Start();
  running_ = true;
  const auto now = host::LineClock::now();
  for (const auto& c : cabinets_) c->last_request = now;
  ScheduleTick();
}

void Site::Stop() {
  if (!running_ && !lines_) return;
  running_ = false;
  tick_.cancel();
  if (lines_) {
    lines_.reset();  // closes every line and joins their thread
    event_log_(Say(LogText::kLinesClosed));
  }
}

void Site::ScheduleTick() {
  // What is due by the clock (a poll period, a retry) goes out at the next tick; a line's next
  // request goes out as soon as the line is free, in the handler that hears it so.
  tick_.expires_after(tick_period_);
  tick_.async_wait([this](const asio::error_code& ec) {
    if (ec || !running_) return;
    BeginTick();
    ContinueTick();
  });
}

void Site::ContinueTick() {
  if (!running_) return;
  if (TickStep(std::chrono::steady_clock::now() + kTickSlice)) {
    ScheduleTick();
    return;
  }
  asio::post(context_, [this, pass = tick_pass_] {
    // A reload or a restart since: the cabinets are not those of this pass, and the timer
    // goes on from now (a restart has set it already; setting it again changes nothing).
    if (pass != tick_pass_) {
      if (running_) ScheduleTick();
      return;
    }
    ContinueTick();
  });
}

void Site::HandleReports() {
  if (!running_) return;
  TakeLineReports();
  if (lines_)
    for (const std::size_t line : lines_->TakeFree()) OfferLine(line);
  for (Cabinet* reported : reported_) {
    Cabinet& c = *reported;
    if (c.dirty && Refresh(c))
      for (const auto& listener : listeners_) listener(c.snapshot);
    c.dirty = false;
  }
  reported_.clear();
}

void Site::BeginTick() {
  TakeLineReports();
  // A cabinet is looked at again when its records may have changed: a request built, a reply
  // handed in; and each one once a second whatever happened (a call that sends nothing may
  // still write, as the schedule does), a tenth of them at every tick, when it is also seen
  // whether its line serves it.
  ++ticks_;
  ++tick_pass_;
  pass_.offered.assign(turns_.lines(), false);
  pass_.next = 0;
  pass_.looking = false;
}

bool Site::TickStep(std::chrono::steady_clock::time_point until) {
  const auto out_of_time = [&](std::size_t i) {
    return i % 64 == 63 && std::chrono::steady_clock::now() >= until;
  };
  // In the cabinets' order; the cabinets of a real line in their turns on it, when its first
  // cabinet comes.
  for (std::size_t& i = pass_.next; !pass_.looking && i < cabinets_.size();) {
    const int line = cabinets_[i]->line;
    if (line < 0) {
      Offer(*cabinets_[i]);
    } else if (!pass_.offered[static_cast<std::size_t>(line)]) {
      pass_.offered[static_cast<std::size_t>(line)] = true;
      OfferLine(static_cast<std::size_t>(line));
    }
    if (out_of_time(i++)) return false;
  }
  if (!pass_.looking) {
    pass_.looking = true;
    pass_.next = 0;
  }
  const auto now = host::LineClock::now();
  for (std::size_t& i = pass_.next; i < cabinets_.size();) {
    Cabinet& c = *cabinets_[i];
    // Whether it is served is a matter of seconds (its poll period and more): looked at then.
    if (i % 10 == ticks_ % 10) {
      c.dirty = true;
      WatchService(c, now);
    }
    if (c.dirty && Refresh(c))
      for (const auto& listener : listeners_) listener(c.snapshot);
    c.dirty = false;
    if (out_of_time(i++)) return false;
  }
  // Every cabinet was looked at since the pass began; what was reported meanwhile was looked
  // at by the handler of the reports.
  reported_.clear();
  return true;
}

host::OfferOutcome Site::Offer(Cabinet& c) {
  const int requests = c.object->counts().requests;
  const host::OfferOutcome outcome = round_->Offer(*c.object, c.report_name, lines_.get(), c.line);
  if (c.object->counts().requests != requests) {
    c.dirty = true;
    c.last_request = host::LineClock::now();
    reported_.push_back(&c);
  }
  return outcome;
}

void Site::OfferLine(std::size_t line) {
  const auto next = turns_.Offer(line, [this](int name) { return Offer(*ByReportName(name)); });
  if (next)
    lines_->WhenFree(line, std::chrono::milliseconds(
                               ByReportName(*next)->object->config().timing.gap_limit_ms));
}

void Site::WatchService(Cabinet& c, host::LineClock::time_point now) {
  if (c.line < 0) return;
  const TObjectRec& record = *c.object->record();
  // Under independent control no request is due: it waits for none.
  if (record.ExchangeEnabled == 0) c.last_request = now;
  const auto waited = now - c.last_request;
  const bool served = waited <= c.may_wait;
  if (served == c.served) return;
  c.served = served;
  c.dirty = true;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited).count();
  const auto shown = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return std::string(text);
  };
  // In the user's language in the log, in English in the exchange log, which programs read.
  const auto said = [&](host::Language language) {
    return served ? host::SayIn(language, kLogCatalogue, LogText::kServedAgain,
                                {std::to_string(seconds)})
                  : host::SayIn(language, kLogCatalogue, LogText::kNotServed,
                                {std::to_string(seconds), shown(c.object->config().poll_seconds),
                                 shown(c.object->config().failure_limit)});
  };
  event_log_(c.object->label() + ": " + said(host::CurrentLanguage()));
  if (exchange_log_ != nullptr) {
    std::fprintf(exchange_log_, "%s  %s  %s\n", platform::LogTimeNow().c_str(),
                 c.object->label().c_str(), said(host::Language::kEnglish).c_str());
    std::fflush(exchange_log_);
  }
}

void Site::TakeLineReports() {
  if (!lines_) return;
  for (const host::LineReport& r : lines_->Take()) {
    if (r.object < 0) {
      const std::string event =
          Say(LogText::kLineEvent, {r.line, r.said.empty() ? r.event : r.said});
      event_log_(r.trouble ? Warning(event) : event);
      if (exchange_log_ != nullptr) {
        std::fprintf(exchange_log_, "%s  line %s  event | %s\n", platform::LogTimeNow().c_str(),
                     r.line.c_str(), r.event.c_str());
        std::fflush(exchange_log_);
      }
      continue;
    }
    Cabinet* c = ByReportName(r.object);
    if (c == nullptr) continue;  // an exchange of a cabinet a reload took away or built anew
    round_->Take(*c->object, r);
    c->dirty = true;
    reported_.push_back(c);
  }
}

bool Site::Refresh(Cabinet& c) {
  const TObjectRec& record = *c.object->record();
  const host::RecordSnapshot now = host::TakeSnapshot(record);
  const host::LineCounts& counts = c.object->counts();
  CabinetSnapshot& s = c.snapshot;
  const bool first = c.requests_seen < 0;
  // A value compared bit for bit, so that a NaN stays one.
  bool value_changed[24];
  for (std::size_t i = 0; i < now.values.size(); ++i)
    value_changed[i] = first || std::memcmp(&now.values[i], &s.values[i], sizeof(double)) != 0;
  // The snapshot is compared with the records it shows, not a copy of them kept beside it: a
  // field it does not show (the output colour, the exchange switch) changes nothing in it.
  const bool records_shown =
      std::none_of(std::begin(value_changed), std::end(value_changed), [](bool b) { return b; }) &&
      std::equal(now.alarms.begin(), now.alarms.end(), s.alarms.begin(),
                 [](std::uint8_t alarm, bool shown) { return (alarm != 0) == shown; }) &&
      now.mode_color == s.mode_color && now.last_exchange == s.last_exchange;
  if (records_shown && counts.requests == c.requests_seen && counts.taken == c.taken_seen &&
      c.served == s.served)
    return false;
  if (c.taken_seen >= 0 && counts.taken != c.taken_seen)
    s.last_reply = ToDateTime(platform::LocalNow());
  c.requests_seen = counts.requests;
  c.taken_seen = counts.taken;
  s.number = c.object->config().SiteId();
  s.wire_number = c.object->config().number;
  s.name = c.object->config().name;
  s.unit = c.unit;
  std::array<std::string, SnapshotTexts::kCount> rendered;
  std::array<std::string_view, SnapshotTexts::kCount> texts;
  bool texts_changed = false;
  for (std::size_t i = 0; i < now.values.size(); ++i) {
    s.values[i] = now.values[i];
    s.alarms[i] = now.alarms[i] != 0;
    texts[i] = s.texts[i];
    // A text is rendered again when its value changed: the other fields a text reads are the
    // host's settings and captions, which stay.
    if (value_changed[i] && plugin_.GetParam != nullptr) {
      rendered[i] =
          host::Win1251ToUtf8(plugin_.GetParam(c.object->record(), 0, static_cast<int>(i)));
      texts[i] = rendered[i];
      texts_changed = true;
    }
  }
  if (texts_changed) s.texts.Assign(texts);
  s.mode_color = now.mode_color;
  const TParamRec& failures = Param(record, device::piLinkFailures);
  s.failure_limit = failures.Setting;
  // The no-link fault stands from the request that reaches the failure limit to the next reply;
  // a cabinet its line does not serve is shown without link too: its values are old.
  s.served = c.served;
  s.online = c.served &&
             !(Param(record, device::piFault).Value == 1.0 && failures.Value >= failures.Setting);
  s.last_exchange = now.last_exchange;
  s.requests = counts.requests;
  s.replies = counts.taken;
  return true;
}

std::vector<int> Site::Numbers() const {
  std::vector<int> out;
  out.reserve(cabinets_.size());
  for (const auto& c : cabinets_) out.push_back(Key(c->object->config()));
  return out;
}

Site::Cabinet* Site::Find(int number) {
  const auto it = by_number_.find(number);
  return it == by_number_.end() ? nullptr : cabinets_[it->second].get();
}

const Site::Cabinet* Site::Find(int number) const {
  const auto it = by_number_.find(number);
  return it == by_number_.end() ? nullptr : cabinets_[it->second].get();
}

CabinetSnapshot Site::Snapshot(int number) const {
  return Find(number)->snapshot;
}

const CabinetSnapshot& Site::SnapshotRef(int number) const {
  return Find(number)->snapshot;
}

CommandRefusal Site::Command(int number, const CabinetCommand& command, const std::string& who) {
  const CommandRefusal refusal = Give(number, command);
  if (!who.empty())
    for (const auto& listener : command_listeners_) listener(number, command, refusal, who);
  return refusal;
}

CommandRefusal Site::Give(int number, const CabinetCommand& command) {
  Cabinet* c = Find(number);
  if (c == nullptr) return CommandRefusal::kUnknownCabinet;
  if (config_.read_only) return CommandRefusal::kReadOnly;
  if (command.mode && (*command.mode < 0 || *command.mode > 3)) return CommandRefusal::kOutOfRange;
  if (command.outputs)
    for (const int v : *command.outputs)
      if (v != 0 && v != 1) return CommandRefusal::kOutOfRange;
  // As the control window writes a choice: the commanded values, the exchange switched off
  // under independent control and on otherwise, and the next exchange due at once.
  TObjectRec& record = *c->object->record();
  if (command.mode) {
    Param(record, device::piSetMode).Value = *command.mode;
    record.ExchangeEnabled = *command.mode == 3 ? 0 : 255;
  }
  if (command.outputs)
    for (std::size_t i = 0; i < 3; ++i)
      Param(record, device::piSetOut1 + static_cast<int>(i)).Value = (*command.outputs)[i];
  Pack0(record).LastExchange = 0.0;
  round_->LogConclusion(*c->object, "Modbus write", "taken", true);
  // The listeners hear of it at once, not at the next tick: a client reads back what it wrote.
  if (Refresh(*c))
    for (const auto& listener : listeners_) listener(c->snapshot);
  // The command makes the cabinet due at once: a free line takes it now, in its turn.
  if (c->line >= 0 && running_) OfferLine(static_cast<std::size_t>(c->line));
  return CommandRefusal::kNone;
}

std::size_t Site::LineCount() const {
  std::set<int> lines;
  for (const auto& c : cabinets_)
    if (c->line >= 0) lines.insert(c->line);
  return lines.size();
}

void Site::SetScheduleFile(int number, const std::string& path) {
  if (Cabinet* c = Find(number)) c->object->SetScheduleFile(path);
}

bool Site::PollNow(int number) {
  Cabinet* c = Find(number);
  if (c == nullptr) return false;
  Pack0(*c->object->record()).LastExchange = 0.0;
  return true;
}

void Site::OnChange(std::function<void(const CabinetSnapshot&)> listener) {
  listeners_.push_back(std::move(listener));
}

}  // namespace toran::gateway
