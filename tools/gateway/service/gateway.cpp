/*
 * Puts the gateway's parts together and runs them on one io_context. The constructor copies what
 * the MQTT side needs out of the site file, Start brings up the Modbus server, the site and, when
 * configured, the MQTT client, Run blocks in the loop, and Stop takes everything down once.
 * PrepareCentre gives the MQTT client pointers to the desk and the journal, and callbacks that
 * read the gateway's state when called. Reload applies a newly read site file and brings the
 * copies taken from it up to date with the site.
 */
#include "tools/gateway/service/gateway.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "device/catalogue.h"
#include "host/config_mistakes.h"
#include "platform/clock.h"
#include "tools/gateway/event_log.h"
#include "tools/gateway/log_texts.h"
#include "tools/gateway/mqtt/command.h"
#include "tools/gateway/mqtt/local_zone.h"
#include "tools/gateway/service/reload_plan.h"

namespace toran::gateway::service {

namespace {

// The site file's facts the centre needs, taken before the Site takes the file.
std::vector<std::pair<int, std::string>> SchedulePaths(const SiteFile& file) {
  std::vector<std::pair<int, std::string>> out;
  for (const SiteObject& o : file.objects) out.emplace_back(o.config.SiteId(), o.schedule_path);
  return out;
}

// Turns each object's list of groups into each group's list of cabinets, groups in the order they
// first appear. Cabinet 1 in a and b, then cabinet 2 in b, gives a: 1 and b: 1, 2.
std::vector<std::pair<std::string, std::vector<int>>> Groups(const SiteFile& file) {
  std::vector<std::pair<std::string, std::vector<int>>> out;
  for (const SiteObject& o : file.objects)
    for (const std::string& name : o.config.groups) {
      auto it = std::find_if(out.begin(), out.end(), [&](const auto& g) { return g.first == name; });
      if (it == out.end()) it = out.insert(out.end(), {name, {}});
      it->second.push_back(o.config.SiteId());
    }
  return out;
}

std::vector<host::ObjectConfig> Objects(const SiteFile& file) {
  std::vector<host::ObjectConfig> out;
  for (const SiteObject& o : file.objects) out.push_back(o.config);
  return out;
}

// The [gateway] section as --check prints it, the MQTT client's password as "(set)".
std::string Configuration(const SiteFile& file) {
  std::string text = GatewayText(file.gateway, Objects(file));
  if (file.mqtt)
    for (const std::string& line : mqtt::MqttSettingsReport(*file.mqtt)) text += line + "\n";
  return text;
}

}  // namespace

// Members are initialised in the order the class declares them, so the four values read from file
// come before site_, which moves the objects and the gateway settings out of it. Declaring site_
// ahead of them would have them read a moved-from file. The parts get log_ because log itself has
// already been moved from.
Gateway::Gateway(SiteFile file, std::function<void(const std::string&)> log,
                 std::FILE* exchange_log)
    : log_(std::move(log)),
      mqtt_settings_(file.mqtt),
      schedule_paths_(SchedulePaths(file)),
      groups_(Groups(file)),
      configuration_(Configuration(file)),
      site_(context_, SiteSetup{std::move(file.objects), std::move(file.gateway)}, log_,
            exchange_log),
      server_(site_, log_),
      cabinets_(site_) {}

Gateway::~Gateway() {
  Stop();
}

bool Gateway::Start() {
  // The port comes first: when it cannot listen, no line has been opened yet.
  if (!server_.Start()) return false;
  site_.Start();
  // The MQTT client, when configured, beside the Modbus server on the same loop.
  if (const auto& settings = mqtt_settings_) {
    mqtt::CentreParts centre;
    // The desk and the journal are made only here, so without MQTT settings both stay empty; that
    // is why Reload tests desk_.
    if (!PrepareCentre(centre)) {
      Stop();
      return false;
    }
    mqtt_ = std::make_unique<mqtt::MqttClient>(*settings, cabinets_, log_,
                                               &mqtt::SystemLocalOffset, std::move(centre));
    // Journals the commands the site reports: the command's text when it was accepted, the
    // refusal's code when not.
    site_.OnCommand([this](int number, const CabinetCommand& command, CommandRefusal refusal,
                           const std::string& who) {
      if (mqtt_)
        mqtt_->Journal(number, refusal == CommandRefusal::kNone,
                       refusal == CommandRefusal::kNone ? mqtt::CommandText(command)
                                                       : mqtt::RefusalCode(mqtt::RefusalOf(refusal)),
                       who);
    });
    if (const std::string error = mqtt_->Start(); !error.empty()) {
      if (log_) log_(Error(Say(LogText::kMqttCannotStart, {error})));
      Stop();
      return false;
    }
  }
  return true;
}

bool Gateway::PrepareCentre(mqtt::CentreParts& parts) {
  const GatewayConfig& config = site_.config();
  // A folder that already exists is accepted through EEXIST. mkdir makes only the last part of the
  // path, so a missing parent ends the start here.
  if (!config.schedule_folder.empty()) {
    // The folder made when it is not there yet; nothing else is written outside it.
    if (::mkdir(config.schedule_folder.c_str(), 0750) != 0 && errno != EEXIST) {
      if (log_)
        log_(Say(LogText::kSchedulesNoFolder, {config.schedule_folder, std::strerror(errno)}));
      return false;
    }
    desk_.emplace(schedules::ScheduleFolder(config.schedule_folder));
  } else {
    desk_.emplace(std::nullopt);
  }
  // Adopt answers with the schedule file the cabinet is to follow. The site already holds the path
  // from the site file, so it is told only when the answer differs.
  for (const auto& [number, path] : schedule_paths_) {
    const std::string in_force = desk_->Adopt(number, path);
    if (in_force != path) {
      site_.SetScheduleFile(number, in_force);
      if (log_)
        log_(Say(LogText::kSchedulesFollowsPushed, {std::to_string(number), in_force}));
    }
  }
  std::string why;
  // With no journal configured the events are kept in memory and end with the process. Both
  // limits, age and number of events, apply either way.
  journal_ = journal::EventJournal::Open(config.journal.empty() ? ":memory:" : config.journal,
                                         {config.journal_max_age_days, config.journal_max_events},
                                         &why);
  if (!journal_) {
    if (log_) log_(Say(LogText::kJournalCannotOpen, {why}));
    return false;
  }
  if (log_)
    log_(config.journal.empty() ? Say(LogText::kJournalInMemory)
                                : Say(LogText::kJournalAt, {config.journal}));
  // These are plain pointers: the gateway keeps ownership. desk_ and journal_ are declared before
  // mqtt_, so they are destroyed after the client that uses them.
  parts.schedules = &*desk_;  // without a folder it refuses every push
  parts.journal = journal_.get();
  parts.groups = groups_;
  parts.discovery = mqtt_settings_ && mqtt_settings_->discovery;
  parts.software_version = TORAN_GATEWAY_VERSION;
  parts.local_standard_now = [] { return platform::LocalStandardNow(); };
  parts.utc_now_ms = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  // Uptime runs from the gateway's construction on the steady clock, so setting the system's time
  // does not change it.
  parts.management.info = [this] {
    nlohmann::ordered_json j = {
        {"version", TORAN_GATEWAY_VERSION},
        {"cabinets", site_.Numbers().size()},
        {"lines", site_.LineCount()},
        {"uptime_s", std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::steady_clock::now() - started_)
                         .count()},
        {"configuration", configuration_}};
    return j;
  };
  // Counts afresh from the snapshots at each request. A cabinet adds at most one to faults however
  // large its value, and an offline one is counted by its last snapshot.
  parts.management.health = [this] {
    int online = 0, faults = 0;
    const std::vector<int> numbers = site_.Numbers();
    for (const int n : numbers) {
      const CabinetSnapshot& c = site_.SnapshotRef(n);
      online += c.online ? 1 : 0;
      faults += c.values[device::piFault] > 0 ? 1 : 0;
    }
    nlohmann::ordered_json j = {{"status", "ok"},
                                {"broker", mqtt_ && mqtt_->connected() ? "connected" : "away"},
                                {"cabinets", numbers.size()},
                                {"online", online},
                                {"faults", faults},
                                {"journal_events", journal_ ? journal_->Count() : 0}};
    return j;
  };
  // journal_ needs no test here: this callback is set only after the journal has opened.
  parts.management.events = [this](const journal::EventQuery& q) { return journal_->Find(q); };
  parts.management.poll = [this](int number) { return site_.PollNow(number); };
  // reload_ is looked up when the request comes, so a handler set after Start is used too.
  parts.management.reload = [this] {
    return reload_ ? reload_() : std::string("this gateway cannot read its site file again");
  };
  return true;
}

// Without an MQTT client the broker field keeps its default, which tells "none configured" from
// "disconnected".
ServiceCounts Gateway::Counts() const {
  ServiceCounts counts;
  for (const int number : site_.Numbers()) {
    ++counts.cabinets;
    if (site_.SnapshotRef(number).online) ++counts.online;
  }
  counts.clients = server_.clients();
  if (mqtt_)
    counts.broker = mqtt_->connected() ? ServiceCounts::Broker::kConnected
                                       : ServiceCounts::Broker::kDisconnected;
  return counts;
}

namespace {

// "1 added (#4)" and the like: the count, then the numbers.
std::string Counted(LogText text, const std::vector<int>& numbers) {
  // Cabinets 4 and 7 give the count 2 and the list " (#4, #7)"; no cabinets give 0 and an empty
  // list.
  std::string list;
  for (std::size_t i = 0; i < numbers.size(); ++i)
    list += (i == 0 ? " (#" : ", #") + std::to_string(numbers[i]) +
            (i + 1 == numbers.size() ? ")" : "");
  return Say(text, {std::to_string(numbers.size()), list});
}

}  // namespace

std::string Gateway::Reload(SiteFile file) {
  // A file with mistakes leaves before any member or the site is touched, so the running
  // configuration stays whole. Its warnings are logged as well as its errors, but only the errors
  // are counted in the answer.
  if (!file.ok()) {
    const std::vector<std::string> errors = host::ErrorLines(file.mistakes.errors());
    for (const std::string& e : errors) log_(Error(Say(LogText::kReloadMistake, {e})));
    for (const std::string& w : host::WarningLines(file.mistakes.warnings()))
      log_(Warning(Say(LogText::kReloadMistake, {w})));
    log_(Error(Say(LogText::kReloadRefused, {std::to_string(errors.size())})));
    // The answer on the wire stays English, as every answer does.
    return "the site file has " + std::to_string(errors.size()) +
           " mistake(s), listed in the gateway's log: nothing changed";
  }
  for (const std::string& w : host::WarningLines(file.mistakes.warnings()))
    log_(Warning(Say(LogText::kReloadMistake, {w})));
  ReloadPlan plan = PlanReload(site_.config(), mqtt_settings_, file.gateway, file.mqtt);
  for (const std::string& k : plan.kept) log_(Warning(k));
  // The plan's gateway settings and the running MQTT settings replace those just read, so that
  // Configuration below describes what the gateway goes on with.
  file.gateway = plan.gateway;
  file.mqtt = mqtt_settings_;
  // These three are taken before Apply, which moves the objects out of file.
  schedule_paths_ = SchedulePaths(file);
  groups_ = Groups(file);
  configuration_ = Configuration(file);
  const SiteChanges changes =
      site_.Apply(SiteSetup{std::move(file.objects), std::move(plan.gateway)});
  // A cabinet new to the site follows the schedule pushed to it last, as at a start.
  if (desk_)
    for (const auto& [number, path] : schedule_paths_) {
      // Only added and changed cabinets go through Adopt again; the others go on with the schedule
      // file they already follow.
      const auto is = [n = number](int m) { return m == n; };
      if (std::none_of(changes.added.begin(), changes.added.end(), is) &&
          std::none_of(changes.changed.begin(), changes.changed.end(), is))
        continue;
      if (const std::string in_force = desk_->Adopt(number, path); in_force != path)
        site_.SetScheduleFile(number, in_force);
    }
  server_.Reloaded();
  // The client is told last, when the site already holds the new cabinets and their schedule files
  // are set.
  if (mqtt_) mqtt_->CabinetsChanged(changes.removed, changes.added, changes.changed, groups_);
  std::string lines;
  for (const std::string& l : changes.lines_opened) lines += Say(LogText::kReloadLineOpened, {l});
  for (const std::string& l : changes.lines_closed) lines += Say(LogText::kReloadLineClosed, {l});
  log_(Notice(Say(LogText::kReloadTaken,
                  {Counted(LogText::kReloadAdded, changes.added),
                   Counted(LogText::kReloadRemoved, changes.removed),
                   Counted(LogText::kReloadChanged, changes.changed), lines,
                   std::to_string(site_.Numbers().size())})));
  return "";
}

void Gateway::Run() {
  // A Stop before Run makes it return at once instead of entering the loop.
  if (!stopped_) context_.run();
}

void Gateway::Stop() {
  if (stopped_) return;
  // Set before the parts are stopped, so a second call, such as the destructor's after an explicit
  // Stop, does nothing. The flag is not cleared again: a stopped gateway does not run a second
  // time.
  stopped_ = true;
  server_.Stop();
  if (mqtt_) mqtt_->Stop();
  site_.Stop();
  // Makes run return, and comes last because the MQTT client's goodbye still needs the loop.
  context_.stop();
}

}  // namespace toran::gateway::service
