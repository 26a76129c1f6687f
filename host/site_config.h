#pragma once
// The host simulator's configuration: the objects the simulated dispatch program serves, each
// with its records' settings and its emulated cabinet's behaviour. Platform-neutral: it parses
// text; the Win32 side reads the file, resolves paths and converts texts.
//
// The file is UTF-8, one "key = value" a line, "#" a comment at a line's start or after a blank
// (host/site_text.h). Each object begins with a line "[object]"; keys (all but name, number and
// address may be left out; the table kObjectKeys in site_config.cpp reads, checks and reports
// them):
//   name = Школа № 5          the object's name (TObjectRec.Name), at most 255 characters
//   number = 1                object number, -32768 to 32767: what its requests carry on its
//                             line, so unique among the objects of one line (the objects on
//                             the built-in emulator count as one line)
//   id = 100001               the cabinet's name in the gateway (its topics, unit.N, groups,
//                             journal), -2147483648 to 2147483647, unique in the site (default:
//                             its number); the simulator and the emulator read it and go by
//                             number and address
//   address = 01              device address: up to 243 characters, sent as they stand
//   position = 20 20          top-left corner of the tile on the map (default: a grid)
//   mode = coordinated        commanded mode at start: autonomous, coordinated, dispatcher,
//                             independent, or 0 to 3 (default autonomous)
//   outputs = 1 0 1           commanded outputs at start (default 0 0 0)
//   schedule = park.bin       schedule file, relative to the configuration's folder
//   poll = 5                  poll period in seconds (default 60)
//   failure_limit = 3         unanswered requests that mean the link is lost (default 3)
//   checks = 0                check mode of all twelve checks: 0 normal, 1 inverse, 2 off
//   check.OutA2 = 2           check mode of one check (InA, MidA, OutA1, OutA2, InB ... OutC2)
//   tamper = 0                tamper mode: 0 alarm when open, 1 when closed, 2 off
//   command = 517             the external command's value; "none" (default) is -1
//   link = serial COM3 9600 8N1   the cabinet's line: emulator (default), serial or tcp, and
//   reply_timeout, gap_limit      how a reply is framed on it (host/line_config.h)
// and the emulated cabinet's behaviour:
//   cabinet.fault = 5         fault code it reports (default 0)
//   cabinet.tamper = open     its tamper contact: open or closed (default)
//   cabinet.fail_check = OutA2 OutB1   checks whose signal is the wrong way round
//   cabinet.link = ok         ok, lost (never answers), or "lost_after N" (answers N requests)
//   cabinet.repoll = 1        how many of its first replies ask for a repoll
//   cabinet.garble = 1        how many of its first replies lose their marker (refused)
//   cabinet.own_outputs = 1 1 0   outputs its own program keeps in autonomous mode
//   cabinet.short = 2 12      how many of its first replies are cut short, and to how many bytes
//   cabinet.foreign = 1       how many of its first replies are another cabinet's
//   cabinet.late = 1          how many of its first replies come only after the next request
//   cabinet.replies = 13 00 05 00 00 22 ...; 13 00 ...   its replies, in turn, over and over
//   cabinet.replies_once = ...                           the same, once through
//   cabinet.replay = saved_log.txt   the replies of this object's number in a saved exchange
//                             log, once through (relative to the configuration's folder)
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cabinet/cabinet_model.h"
#include "host/config_mistakes.h"
#include "host/line_config.h"
#include "host/site_text.h"

namespace toran::host {

inline constexpr std::size_t kMaxAddressLength = 243;  // what the request's length byte holds
inline constexpr std::size_t kMaxNameLength = 255;     // Windows-1251 characters of Name
// The range of an object's id: what an int holds, and every number.
inline constexpr long long kLowestId = -2147483648LL, kHighestId = 2147483647LL;

struct ObjectConfig {
  int line = 0;      // the line of its "[object]"
  std::string name;  // UTF-8
  int name_line = 0;
  std::int16_t number = 0;
  int number_line = 0;
  std::optional<int> id;  // as the file gives it; without one the object goes by its number
  int id_line = 0;
  int SiteId() const { return id.value_or(number); }  // its name in the site
  std::string address;
  std::optional<std::array<int, 2>> position;
  int mode = 0;
  std::array<bool, 3> outputs{};
  std::string schedule;  // as written; empty: none
  int schedule_line = 0;
  double poll_seconds = 60;
  double failure_limit = 3;
  std::array<double, 12> check_settings{};  // parameters piInA to piOutC2, in their order
  double tamper_setting = 0;
  double command = -1.0;
  cabinet::CabinetBehaviour cabinet;
  LineConfig link;  // the built-in emulator unless a real line is given
  int link_line = 0;
  ReplyTiming timing;
  std::vector<std::string> groups;  // the groups it belongs to (group = NAME ...), in order
  std::string replay;  // an exchange log whose replies the cabinet sends; empty: none
  int replay_line = 0;
  bool operator==(const ObjectConfig&) const = default;
};

struct ParsedConfig {
  std::vector<ObjectConfig> objects;  // empty whenever there is an error
  std::vector<ConfigError> errors;    // in the order of their lines
  // Every object as far as it could be read, also when there are errors: the checks of the
  // file's other side (names in Windows-1251, schedule files) go on after a mistake, so that
  // one pass names every mistake.
  std::vector<ObjectConfig> read;
  std::vector<PassedSection> passed_over;  // the other programs' sections
};

// The [object] sections of a split file, each mistake told to mistakes. Every object as far as
// it could be read; a file without any (and no other mistake) is a mistake too.
std::vector<ObjectConfig> ParseObjects(const SiteText& text, ConfigMistakes& mistakes);

// The whole text read as the simulator reads it (its [object] sections; the others passed
// over). file_name only names the file in the messages. A UTF-8 byte-order mark (Notepad's) is
// skipped. A file that is not UTF-8 text (a binary file, one saved in Windows-1251 or UTF-16)
// gives one error and no objects.
ParsedConfig ParseConfig(std::string_view text, std::string_view file_name);

// One line of the --check report (config_report.h): a key with its value, or a key that holds
// nothing (`none` says why), and a comment after it.
struct ReportedSetting {
  std::string key, value;
  HostText none = HostText::kCount;  // kCount: it holds value
  HostText note = HostText::kCount;  // kCount: no comment
  std::string note_arg;
};
// Every setting of the object in the table's order, its defaults filled in. schedule_shown:
// the schedule file as the program resolved it (empty: none).
std::vector<ReportedSetting> ObjectSettings(const ObjectConfig& object,
                                            const std::string& schedule_shown);

// The keys of [object] as the usage text names them: "name, number, address, ...".
std::string ObjectKeyNames();

}  // namespace toran::host
