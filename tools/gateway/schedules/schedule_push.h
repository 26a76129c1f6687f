#pragma once
// A year schedule pushed to a cabinet on <prefix>/<number>/schedule/set, read and compiled as
// the schedule tool reads and compiles it, with the same mistakes. The payload is one of:
//   - a JSON object with an optional "id" (a string or an integer, repeated in the answer), an
//     optional "coordinated": true (the cabinet is put in coordinated mode once the schedule is
//     in force) and exactly one of
//       "text": "before 0 0 0\n15.10 18:00 1 1 1\n..."   a schedule text, UTF-8
//       "sun":  "place 55.75 37.62\nutc_offset +3\n..."  sun rules, UTF-8
//       "file": "<base64>"                              a compiled schedule file;
//   - a compiled schedule file's bytes as they stand (mosquitto_pub -f park.bin);
//   - a text as it stands (mosquitto_pub -f park.txt): sun rules when its first rule is one of
//     theirs (place, utc_offset, year, dusk, dawn, night, economy, except), else a schedule text.
// Sun rules that name no year are for the current one: a pushed schedule is meant to be in
// force now.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toran::gateway::schedules {

inline constexpr std::size_t kMaxPushBytes = 256 * 1024;

enum class ScheduleSource { kText, kSun, kFile, kSiteFile };
const char* SourceName(ScheduleSource source);  // "text", "sun", "file", "site_file"

// Why a push was refused; each has a code in the answer.
enum class PushRefusal {
  kNone,
  kBadJson,        // "bad_json": a JSON object without exactly one of text, sun, file; a bad id
  kBadBase64,      // "bad_base64": "file" is no base64
  kBadSchedule,    // "bad_schedule": the text, the rules or the file has mistakes
  kTooLarge,       // "too_large": more than kMaxPushBytes
  kUnknownCabinet, // "unknown_cabinet"
  kReadOnly,       // "read_only": the gateway takes no commands
  kNoFolder,       // "no_schedule_folder": the gateway's configuration names no schedule folder
  kNotWritten,     // "not_written": the file could not be written (the detail says why)
};
const char* PushRefusalCode(PushRefusal refusal);

struct ScheduleMistake {
  int line = 0;  // 1-based line of the text or rules; 0: the whole payload
  std::string message;
  bool operator==(const ScheduleMistake&) const = default;
};

struct CompiledPush {
  std::optional<std::string> id;  // as JSON text ("\"s-1\"", "17"), when one was given validly
  ScheduleSource source = ScheduleSource::kText;
  std::vector<std::uint8_t> file;  // the compiled schedule file; empty when refused
  std::optional<int> year;         // the year of the sun, for sun rules
  bool coordinated = false;
  PushRefusal refusal = PushRefusal::kNone;
  std::string detail;                      // one line on the refusal
  std::vector<ScheduleMistake> mistakes;   // each mistake of a bad_schedule, by line
};

// Never throws: any bytes give a compiled file or a refusal. local_standard_now: the cabinet's
// clock as the requests set it, which names the current year.
CompiledPush CompilePush(std::string_view payload, std::chrono::sys_seconds local_standard_now);

}  // namespace toran::gateway::schedules
