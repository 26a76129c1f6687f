#pragma once
// The gateway's host loop: every object of the site with its records, offered a send every
// 100 ms and, on a real line, as soon as the line is free, in turns that are fair to every
// object on it; its requests sent over its line (or to its built-in emulated cabinet), its replies
// given to reply decoding, all through the plug-in's exports linked natively (host/). It runs
// on one asio::io_context, the servers' too; the lines have their I/O thread of their own, so
// that nothing a client does can hold up a line. Everything here runs on the loop thread;
// other threads post to context().
#include <array>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/exchange_round.h"
#include "host/line_turns.h"
#include "host/lines.h"
#include "host/plugin_table.h"
#include "host/record_changes.h"
#include "host/simulated_object.h"
#include "host/site_loader.h"
#include "tools/gateway/gateway_config.h"
#include "tools/gateway/snapshot_texts.h"

namespace toran::gateway {

struct CabinetSnapshot {
  int number = 0;                     // the cabinet's name in the site: its id (by default its
                                      // number), as its topics and unit.N write it
  std::int16_t wire_number = 0;       // the object number its requests carry on its line
  std::string name;                   // UTF-8
  int unit = 0;                       // Modbus unit id
  std::array<double, 24> values{};    // the records' Value, by parameter index piTime..piTamper
  std::array<bool, 24> alarms{};
  SnapshotTexts texts;                // what GetParam renders, converted to UTF-8
  std::uint32_t mode_color = 0;       // the host's 0x00BBGGRR
  bool online = false;                // the link: false while the no-link fault stands
  double last_exchange = 0;           // TPackRec.LastExchange (host date-time, local time)
  int requests = 0, replies = 0;      // counted by the gateway
  // Added beside the seam's fields:
  double last_reply = 0;              // host date-time of the last reply taken; 0: none yet
  double failure_limit = 0;           // piLinkFailures.Setting
  bool served = true;                 // its line offers it requests as often as it needs them;
                                      // when not, online is false too
};

struct CabinetCommand {
  std::optional<int> mode;                    // 0..3
  std::optional<std::array<int, 3>> outputs;  // each 0 or 1
};

enum class CommandRefusal { kNone, kUnknownCabinet, kOutOfRange, kReadOnly };

using SiteObject = host::SiteObject;

// What the host loop runs: the site's objects as the loader prepared them and its [gateway]
// section (the service reads both from the site file: service/site_file.h).
struct SiteSetup {
  std::vector<SiteObject> objects;
  GatewayConfig gateway;
};

// What a reload changed, by the cabinets' numbers in the new file's order.
struct SiteChanges {
  std::vector<int> added, removed, changed;  // changed: its object's settings; built anew
  std::vector<std::string> lines_opened, lines_closed;  // "tcp 10.0.0.7:4001"
};

class Site {
 public:
  // event_log: one line per event (lines opened or lost, ...); exchange_log: the simulator's
  // exchange log, or null for none. tick: how often every object is offered a send whatever its
  // line does (a test gives an hour, to see that a line goes on by itself).
  Site(asio::io_context& context, SiteSetup site, std::function<void(const std::string&)> event_log,
       std::FILE* exchange_log, std::chrono::milliseconds tick = std::chrono::milliseconds(100));
  ~Site();
  Site(const Site&) = delete;
  Site& operator=(const Site&) = delete;

  // Opens the lines and starts the ticks.
  void Start();
  // Closes the lines; the ticks stop.
  void Stop();
  // The site as a reload reads it, taken while running: a cabinet whose object's settings
  // (and name and schedule file) are the same keeps its records, counts and state, whatever
  // its unit, groups or place in the file; one whose settings changed is built anew; a line whose settings are the same
  // stays open, a line no cabinet uses any more is closed. The [gateway] section is taken
  // whole: the caller keeps what cannot change while running (service/reload.h).
  SiteChanges Apply(SiteSetup site);

  asio::io_context& context() { return context_; }
  // A cabinet is named by its id in the site (host::ObjectConfig::SiteId: its number unless the
  // file gives an id); every "number" of this interface is that name.
  std::vector<int> Numbers() const;            // the cabinets, in configuration order
  CabinetSnapshot Snapshot(int number) const;  // precondition: a known number
  const CabinetSnapshot& SnapshotRef(int number) const;
  // Acts as the control window's write does: the next request carries it. who: the client for
  // the journal ("modbus 10.0.0.5"); empty for a command its caller journals itself.
  CommandRefusal Command(int number, const CabinetCommand& command, const std::string& who = {});
  // Called for each command given with a who, taken or refused.
  using CommandListener = std::function<void(int number, const CabinetCommand& command,
                                             CommandRefusal refusal, const std::string& who)>;
  void OnCommand(CommandListener listener) { command_listeners_.push_back(std::move(listener)); }
  // Points the cabinet's record at another schedule file (Windows-1251, at most 255 bytes; a
  // pushed schedule's path is plain ASCII); the plug-in reads it from its next call on.
  void SetScheduleFile(int number, const std::string& path);
  // The cabinet's next request due at once, as a command makes it; false for no such cabinet.
  bool PollNow(int number);
  // Called on the loop thread after each tick, once per cabinet whose snapshot changed.
  void OnChange(std::function<void(const CabinetSnapshot&)> listener);
  bool read_only() const { return config_.read_only; }
  std::size_t LineCount() const;  // the real lines (serial and TCP) of the site
  const GatewayConfig& config() const { return config_; }

 private:
  struct Cabinet;
  struct Captions;
  // How the site finds a cabinet, and knows it again at a reload: its id in the site.
  static int Key(const host::ObjectConfig& object) { return object.SiteId(); }
  std::unique_ptr<Cabinet> MakeCabinet(SiteObject object, int unit);
  // The cabinet's line in lines_ (opened when it is new), or -1: the built-in cabinet.
  int LineOf(const host::LineConfig& link, SiteChanges* changes);
  // The lines' turns, by_number_ and by_report_ for cabinets_ as it stands.
  void Index();
  void Describe(const Cabinet& cabinet);
  int UnitAt(std::size_t place) const;
  Cabinet* ByReportName(int name);
  void ScheduleTick();
  // A tick's pass over every cabinet goes in slices of kTickSlice, so that the broker's and
  // the clients' sockets are served between them (a pass over 100,000 cabinets takes 15 to
  // 20 ms); the next tick is due a period after the pass ends.
  void BeginTick();
  void ContinueTick();
  bool TickStep(std::chrono::steady_clock::time_point until);  // true: the pass is done
  void TakeLineReports();
  // The object offered a send; a line's objects in their turns, the line then watched until it
  // is free for the next one.
  host::OfferOutcome Offer(Cabinet& cabinet);
  void OfferLine(std::size_t line);
  // Whether the cabinet got its requests in time; a change is logged and shown.
  void WatchService(Cabinet& cabinet, host::LineClock::time_point now);
  // The lines' reports taken as soon as they come, and only the cabinets they changed looked at.
  void HandleReports();
  // Rebuilds the object's snapshot when its records or counts changed; true when they had.
  bool Refresh(Cabinet& cabinet);
  CommandRefusal Give(int number, const CabinetCommand& command);  // Command, unjournaled
  Cabinet* Find(int number);
  const Cabinet* Find(int number) const;

  asio::io_context& context_;
  GatewayConfig config_;
  std::function<void(const std::string&)> event_log_;
  std::FILE* exchange_log_;
  host::PluginTable plugin_;
  std::unique_ptr<const Captions> captions_;
  std::unique_ptr<host::ExchangeRound> round_;
  std::vector<std::unique_ptr<Cabinet>> cabinets_;
  std::unordered_map<int, std::size_t> by_number_;  // its id -> its place in cabinets_
  // What the lines' reports name a cabinet by: never given twice, so that the report of an
  // exchange a reload overtook finds no cabinet rather than another one.
  std::unordered_map<int, std::size_t> by_report_;  // report name -> its place in cabinets_
  int next_report_name_ = 0;
  // The real lines in lines_ by name, with their settings.
  std::unordered_map<std::string, std::pair<std::size_t, host::LineConfig>> line_of_;
  // The cabinets whose reports were taken since they were last looked at (one may repeat).
  std::vector<Cabinet*> reported_;
  host::LineTurns turns_;
  std::vector<std::function<void(const CabinetSnapshot&)>> listeners_;
  std::vector<CommandListener> command_listeners_;
  std::chrono::milliseconds tick_period_;
  asio::steady_timer tick_;
  bool running_ = false;
  unsigned ticks_ = 0;
  // Where the tick's pass stands: the lines offered so far, the next cabinet of the offers and
  // then of the looks. A reload or a stop starts it anew (tick_pass_ counts the passes).
  struct TickPass {
    std::vector<bool> offered;
    std::size_t next = 0;
    bool looking = false;  // the offers done, the cabinets looked at
  } pass_;
  unsigned tick_pass_ = 0;
  std::unique_ptr<host::Lines> lines_;  // last: its thread stops before the rest goes
};

}  // namespace toran::gateway
