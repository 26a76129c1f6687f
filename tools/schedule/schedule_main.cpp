// toran_schedule: writes and reads the year schedule files of coordinated mode.
//   toran_schedule compile SCHEDULE.txt SCHEDULE.bin   text to the binary file
//   toran_schedule print SCHEDULE.bin                  the file as text, marking what applies now
//   toran_schedule print SCHEDULE.bin --csv|--nights   one line per entry, or per night
//   toran_schedule sun RULES.txt SCHEDULE.bin          the year's file from the sun at a place
//   toran_schedule moment [+SECONDS...]                the moment of the device year now, or
//                                                      one line per offset from one reading of
//                                                      the clock, to write schedules by
// Moments are local standard time, the clock the plug-in follows.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/clock.h"
#include "exchange/device_year_moment.h"
#include "exchange/schedule_file.h"
#include "tools/schedule/schedule_listing.h"
#include "tools/schedule/sun/sun_rules.h"
#include "tools/schedule/sun/sun_schedule.h"
#include "tools/schedule/tool_files.h"
#include "tools/schedule/schedule_text.h"

namespace {

using namespace toran::tools;

// The file's bytes, or nothing when the file cannot be read, said on one line.
std::optional<std::vector<std::uint8_t>> ReadFile(const char* path) {
  std::string error;
  auto bytes = ReadWholeFile(path, &error);
  if (!bytes) std::fprintf(stderr, "%s: cannot read the file: %s\n", path, error.c_str());
  return bytes;
}

int Usage() {
  std::fprintf(stderr,
               "usage: toran_schedule compile SCHEDULE.txt SCHEDULE.bin\n"
               "       toran_schedule print SCHEDULE.bin\n"
               "       toran_schedule print SCHEDULE.bin --csv|--nights\n"
               "       toran_schedule sun RULES.txt SCHEDULE.bin\n"
               "       toran_schedule moment [+SECONDS...]\n");
  return 2;
}

std::uint32_t NowUnits(std::chrono::sys_seconds now = toran::platform::LocalStandardNow()) {
  return toran::exchange::ScheduleTime(now);
}

int Compile(const char* text_path, const char* file_path) {
  const auto text = ReadFile(text_path);
  if (!text) return 1;
  const ParsedSchedule parsed = ParseScheduleText(
      std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  for (const LineError& e : parsed.errors)
    std::fprintf(stderr, "%s:%d: %s\n", text_path, e.line, e.message.c_str());
  if (!parsed.schedule) return 1;
  const std::vector<std::uint8_t> bytes = CompileSchedule(*parsed.schedule);
  std::string error;
  if (!WriteFileReplacing(file_path, bytes, text_path, &error)) {
    std::fprintf(stderr, "%s: cannot write the file: %s\n", file_path, error.c_str());
    return 1;
  }
  std::printf("%s: %zu entries, %zu bytes\n", file_path, parsed.schedule->entries.size(),
              bytes.size());
  return 0;
}

// The schedule file read, or the exit code of a file that cannot be read (2) or is no schedule
// file (1), said on one line.
std::variant<ReadSchedule, int> ReadScheduleOrSay(const char* file_path) {
  const auto bytes = ReadFile(file_path);
  if (!bytes) return 2;
  ReadSchedule read = ReadScheduleFile(*bytes);
  if (!read.error.empty()) {
    std::fprintf(stderr, "%s: not a schedule file: %s\n", file_path, read.error.c_str());
    return 1;
  }
  return read;
}

int Print(const char* file_path) {
  auto result = ReadScheduleOrSay(file_path);
  if (const int* code = std::get_if<int>(&result)) return *code;
  const ReadSchedule& read = std::get<ReadSchedule>(result);
  const std::uint32_t now = NowUnits();
  std::printf("# %s, read at %s of the device year\n", file_path, MomentText(now * 2).c_str());
  for (const std::string& note : read.notes) std::printf("# %s\n", note.c_str());
  std::fputs(FormatScheduleText(read.schedule, now).c_str(), stdout);
  return 0;
}

// print --csv or --nights: the listing alone, with no comment on the moment of reading.
int PrintListing(const char* option, const char* file_path) {
  const bool csv = std::string(option) == "--csv";
  if (!csv && std::string(option) != "--nights") return Usage();
  auto result = ReadScheduleOrSay(file_path);
  if (const int* code = std::get_if<int>(&result)) return *code;
  const ReadSchedule& read = std::get<ReadSchedule>(result);
  const std::string text = csv ? ScheduleCsv(read.schedule) : ScheduleNights(read.schedule);
  std::fputs(text.c_str(), stdout);
  return 0;
}

int Sun(const char* rules_path, const char* file_path) {
  const auto text = ReadFile(rules_path);
  if (!text) return 1;
  const ParsedSunRules parsed =
      ParseSunRules(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  std::vector<LineError> errors = parsed.errors;
  std::optional<SunSchedule> built;
  int year = 0;
  if (parsed.rules) {
    year = parsed.rules->year.value_or(ComingYear(toran::platform::LocalStandardNow()));
    built = BuildSunSchedule(*parsed.rules, year);
    errors = built->errors;
  }
  for (const LineError& e : errors)
    std::fprintf(stderr, "%s:%d: %s\n", rules_path, e.line, e.message.c_str());
  if (!built || !built->schedule) return 1;
  const std::vector<std::uint8_t> bytes = CompileSchedule(*built->schedule);
  std::string error;
  if (!WriteFileReplacing(file_path, bytes, rules_path, &error)) {
    std::fprintf(stderr, "%s: cannot write the file: %s\n", file_path, error.c_str());
    return 1;
  }
  std::printf("%s: the sun of %d, %zu entries, %zu bytes\n", file_path, year,
              built->schedule->entries.size(), bytes.size());
  return 0;
}

int Moment(int count, char** offsets) {
  const auto now = toran::platform::LocalStandardNow();
  std::vector<long long> seconds;
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    seconds.push_back(std::strtoll(offsets[i], &end, 10));
    if (end == offsets[i] || *end != '\0') return Usage();
  }
  if (seconds.empty()) seconds.push_back(0);
  for (const long long s : seconds)
    std::printf("%s\n", MomentText(NowUnits(now + std::chrono::seconds{s}) * 2).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) try {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "compile" && argc == 4) return Compile(argv[2], argv[3]);
  if (command == "print" && argc == 3) return Print(argv[2]);
  if (command == "print" && argc == 4 && argv[2][0] == '-') return PrintListing(argv[2], argv[3]);
  if (command == "print" && argc == 4) return PrintListing(argv[3], argv[2]);
  if (command == "sun" && argc == 4) return Sun(argv[2], argv[3]);
  if (command == "moment") return Moment(argc - 2, argv + 2);
  return Usage();
} catch (const std::exception& e) {
  std::fprintf(stderr, "toran_schedule: %s\n", e.what());
  return 2;
}
