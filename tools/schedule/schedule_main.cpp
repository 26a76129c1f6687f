// toran_schedule: writes and reads the year schedule files of coordinated mode.
//   toran_schedule compile SCHEDULE.txt SCHEDULE.bin   text to the binary file
//   toran_schedule print SCHEDULE.bin                  the file as text, marking what applies now
//   toran_schedule print SCHEDULE.bin --csv|--nights   one line per entry, or per night
//   toran_schedule sun RULES.txt SCHEDULE.bin [--plot OUT.svg]
//                                                      the year's file from the sun at a place
//   toran_schedule plot SCHEDULE.bin OUT.svg           the year as a picture
//   toran_schedule moment [+SECONDS...]                the moment of the device year now, or
//                                                      one line per offset from one reading of
//                                                      the clock, to write schedules by
// Moments are local standard time, the clock the plug-in follows. The arguments are UTF-8
// inside the tool: on Windows they come from the wide command line and every file is opened by
// its wide name, so that a Cyrillic name is kept. Exit codes: schedule_command_line.h.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "exchange/device_year_moment.h"
#include "exchange/schedule_file.h"
#include "host/console_output.h"
#include "host/text_file_check.h"
#include "platform/clock.h"
#include "tools/schedule/schedule_command_line.h"
#include "tools/schedule/schedule_listing.h"
#include "tools/schedule/schedule_plot.h"
#include "tools/schedule/schedule_texts.h"
#include "tools/schedule/schedule_text.h"
#include "tools/schedule/sun/sun_plot.h"
#include "tools/schedule/sun/sun_rules.h"
#include "tools/schedule/sun/sun_schedule.h"
#include "tools/schedule/tool_files.h"

namespace {

using namespace toran::host;
using namespace toran::schedule;
using namespace toran::exchange;
using Job = toran::schedule::ScheduleCommand::Job;
using Listing = toran::schedule::ScheduleCommand::Listing;

void Tell(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path) {
  std::string error;
  auto bytes = toran::schedule::ReadWholeFile(toran::schedule::PathOfUtf8(path), &error);
  if (!bytes) Tell(Say(toran::schedule::ScheduleText::kCannotRead, {path, error}));
  return bytes;
}

// The UTF-8 text of a file, or the exit code of a file that cannot be read or is no UTF-8
// text (said in one line). `what` names the text expected ("a schedule text").
std::variant<std::string, int> ReadText(const std::string& path,
                                        toran::schedule::ScheduleText what) {
  const auto bytes = ReadFile(path);
  if (!bytes) return toran::schedule::kExitFailed;
  const CheckedText checked = CheckUtf8Text(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), Say(what));
  if (!checked.problem.empty()) {
    const std::string line = checked.line > 0 ? std::to_string(checked.line) + ":" : "";
    Tell(path + ":" + line + " " + checked.problem);
    return toran::schedule::kExitMistake;
  }
  return std::string(checked.text);
}

// Whether target names one of the inputs, which is never written over: said in one line.
bool NamesAnInput(const std::string& target, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs)
    if (toran::schedule::SameFile(toran::schedule::PathOfUtf8(target),
                                  toran::schedule::PathOfUtf8(input))) {
      Tell(Say(toran::schedule::ScheduleText::kCannotWrite,
               {target, Say(toran::schedule::ScheduleText::kSameAsInput)}));
      return true;
    }
  return false;
}

bool Write(const std::string& target, std::span<const std::uint8_t> bytes,
           const std::vector<std::string>& inputs) {
  std::vector<std::filesystem::path> input_paths;
  for (const std::string& input : inputs) input_paths.push_back(toran::schedule::PathOfUtf8(input));
  std::string error;
  if (toran::schedule::WriteFileReplacing(toran::schedule::PathOfUtf8(target), bytes, input_paths,
                                          &error))
    return true;
  Tell(Say(toran::schedule::ScheduleText::kCannotWrite, {target, error}));
  return false;
}

bool WriteText(const std::string& target, const std::string& text,
               const std::vector<std::string>& inputs) {
  return Write(target, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, inputs);
}

void SayWarnings(const std::string& path, const YearSchedule& schedule) {
  for (const std::string& warning : toran::schedule::ScheduleWarnings(schedule))
    Tell(Say(toran::schedule::ScheduleText::kWarning, {path, warning}));
}

std::uint32_t NowUnits(std::chrono::sys_seconds now = toran::platform::LocalStandardNow()) {
  return toran::exchange::ScheduleTime(now);
}

int Compile(const std::string& text_path, const std::string& file_path) {
  if (NamesAnInput(file_path, {text_path})) return toran::schedule::kExitMistake;
  const auto text = ReadText(text_path, toran::schedule::ScheduleText::kWhatScheduleText);
  if (const int* code = std::get_if<int>(&text)) return *code;
  const toran::schedule::ParsedSchedule parsed =
      toran::schedule::ParseScheduleText(std::get<std::string>(text));
  for (const toran::schedule::LineError& e : parsed.errors)
    Tell(text_path + ":" + std::to_string(e.line) + ": " + e.message);
  if (!parsed.schedule) return toran::schedule::kExitMistake;
  SayWarnings(text_path, *parsed.schedule);
  const std::vector<std::uint8_t> bytes = CompileSchedule(*parsed.schedule);
  if (!Write(file_path, bytes, {text_path})) return toran::schedule::kExitFailed;
  std::printf("%s\n", Say(toran::schedule::ScheduleText::kCompiled,
                          {file_path, std::to_string(parsed.schedule->entries.size()),
                           std::to_string(bytes.size())})
                          .c_str());
  return toran::schedule::kExitDone;
}

// Why a file is no schedule file, in the user's language.
std::string ProblemText(const ReadSchedule& read) {
  using P = toran::exchange::ScheduleFileProblem;
  switch (read.problem) {
    case P::kShorterThanOffset:
      return Say(ScheduleText::kFileShort);
    case P::kOffsetBeyond:
      return Say(ScheduleText::kFileTableBeyond);
    case P::kNoRecord0:
      return Say(ScheduleText::kFileNoRecord0);
    case P::kTableBeyond:
      return Say(ScheduleText::kFileTableEnds);
    case P::kRecordBeyond:
      return Say(ScheduleText::kFileRecordBeyond,
                 {std::to_string(read.problem_entry), std::to_string(read.problem_record)});
    case P::kNone:
      break;
  }
  return read.error;
}

// The schedule file read, or the exit code of a file that cannot be read or is no schedule
// file, said in one line.
std::variant<ReadSchedule, int> ReadScheduleOrSay(const std::string& file_path) {
  const auto bytes = ReadFile(file_path);
  if (!bytes) return toran::schedule::kExitFailed;
  ReadSchedule read = ReadScheduleFile(*bytes);
  if (!read.error.empty()) {
    Tell(Say(toran::schedule::ScheduleText::kNotScheduleFile, {file_path, ProblemText(read)}));
    return toran::schedule::kExitMistake;
  }
  return read;
}

int Print(const std::string& file_path, Listing listing) {
  auto result = ReadScheduleOrSay(file_path);
  if (const int* code = std::get_if<int>(&result)) return *code;
  const ReadSchedule& read = std::get<ReadSchedule>(result);
  if (listing != Listing::kText) {
    // The listing alone, with no comment on the moment of reading.
    const std::string text = listing == Listing::kCsv
                                 ? toran::schedule::ScheduleCsv(read.schedule)
                                 : toran::schedule::ScheduleNights(read.schedule);
    std::fputs(text.c_str(), stdout);
    return toran::schedule::kExitDone;
  }
  const std::uint32_t now = NowUnits();
  std::printf(
      "%s\n",
      Say(toran::schedule::ScheduleText::kReadAt, {file_path, MomentText(now * 2)}).c_str());
  for (const std::uint32_t entry : read.never_apply)
    std::printf("# %s\n", Say(ScheduleText::kFileNeverApplies, {std::to_string(entry)}).c_str());
  std::fputs(toran::schedule::FormatScheduleText(read.schedule, now).c_str(), stdout);
  return toran::schedule::kExitDone;
}

int Plot(const std::string& file_path, const std::string& picture_path) {
  if (NamesAnInput(picture_path, {file_path})) return toran::schedule::kExitMistake;
  auto result = ReadScheduleOrSay(file_path);
  if (const int* code = std::get_if<int>(&result)) return *code;
  const YearSchedule& schedule = std::get<ReadSchedule>(result).schedule;
  const toran::schedule::PlotLabels labels{file_path,
                                           Say(toran::schedule::ScheduleText::kSwitchingMoments,
                                               {std::to_string(schedule.entries.size())})};
  if (!WriteText(picture_path, SchedulePlotSvg(schedule, labels), {file_path}))
    return toran::schedule::kExitFailed;
  std::printf("%s\n",
              Say(toran::schedule::ScheduleText::kPicture, {picture_path, file_path}).c_str());
  return toran::schedule::kExitDone;
}

int Sun(const std::string& rules_path, const std::string& file_path,
        const std::optional<std::string>& picture_path) {
  if (NamesAnInput(file_path, {rules_path})) return toran::schedule::kExitMistake;
  if (picture_path && NamesAnInput(*picture_path, {rules_path, file_path}))
    return toran::schedule::kExitMistake;
  const auto text = ReadText(rules_path, toran::schedule::ScheduleText::kWhatRulesText);
  if (const int* code = std::get_if<int>(&text)) return *code;
  const toran::schedule::sun::ParsedSunRules parsed =
      toran::schedule::sun::ParseSunRules(std::get<std::string>(text));
  std::vector<toran::schedule::LineError> errors = parsed.errors;
  std::optional<toran::schedule::sun::SunSchedule> built;
  int year = 0;
  if (parsed.rules) {
    year = parsed.rules->year.value_or(
        toran::schedule::sun::ComingYear(toran::platform::LocalStandardNow()));
    built = BuildSunSchedule(*parsed.rules, year);
    errors = built->errors;
  }
  for (const toran::schedule::LineError& e : errors)
    Tell(rules_path + ":" + std::to_string(e.line) + ": " + e.message);
  if (!built || !built->schedule) return toran::schedule::kExitMistake;
  SayWarnings(rules_path, *built->schedule);
  const std::vector<std::uint8_t> bytes = CompileSchedule(*built->schedule);
  if (!Write(file_path, bytes, {rules_path})) return toran::schedule::kExitFailed;
  std::printf("%s\n",
              Say(toran::schedule::ScheduleText::kSunCompiled,
                  {file_path, std::to_string(year), std::to_string(built->schedule->entries.size()),
                   std::to_string(bytes.size())})
                  .c_str());
  if (!picture_path) return toran::schedule::kExitDone;
  const toran::schedule::PlotSun sun = SunOfPlot(*parsed.rules, year);
  const toran::schedule::PlotLabels labels{file_path + " (" + rules_path + ")",
                                           SunPlotSubtitle(*parsed.rules, year)};
  if (!WriteText(*picture_path, SchedulePlotSvg(*built->schedule, labels, &sun),
                 {rules_path, file_path}))
    return toran::schedule::kExitFailed;
  std::printf("%s\n",
              Say(toran::schedule::ScheduleText::kPicture, {*picture_path, file_path}).c_str());
  return toran::schedule::kExitDone;
}

int Moment(const std::vector<long long>& offsets) {
  const auto now = toran::platform::LocalStandardNow();
  for (const long long s : offsets)
    std::printf("%s\n", MomentText(NowUnits(now + std::chrono::seconds{s}) * 2).c_str());
  return toran::schedule::kExitDone;
}

int Run(const std::vector<std::string>& args) {
  const toran::schedule::ParsedScheduleCommand parsed = toran::schedule::ParseScheduleCommand(args);
  if (!parsed.error.empty()) {
    Tell("toran_schedule: " + parsed.error + "\n" + Say(toran::schedule::ScheduleText::kSeeHelp));
    return toran::schedule::kExitMistake;
  }
  const toran::schedule::ScheduleCommand& c = parsed.command;
  switch (c.job) {
    case Job::kHelp:
      std::fputs(toran::schedule::ScheduleUsage().c_str(), stdout);
      return toran::schedule::kExitDone;
    case Job::kCompile:
      return Compile(c.files[0], c.files[1]);
    case Job::kPrint:
      return Print(c.files[0], c.listing);
    case Job::kSun:
      return Sun(c.files[0], c.files[1], c.plot);
    case Job::kPlot:
      return Plot(c.files[0], c.files[1]);
    case Job::kMoment:
      return Moment(c.offsets);
  }
  return toran::schedule::kExitMistake;
}

template <typename Char>
int Main(int argc, Char** argv) {
  const toran::host::Utf8Console console;  // Russian readable in a Windows console
  try {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
      if constexpr (sizeof(Char) == 1) {
        args.emplace_back(argv[i]);
      } else {
        // UTF-16 to UTF-8 by the standard library's own conversion.
        const std::u8string utf8 = std::filesystem::path(argv[i]).u8string();
        args.emplace_back(utf8.begin(), utf8.end());
      }
    }
    return Run(args);
  } catch (const std::exception& e) {
    Tell(std::string("toran_schedule: ") + e.what());
  } catch (...) {
    Tell("toran_schedule: " + Say(toran::schedule::ScheduleText::kUnexpectedFailure));
  }
  return toran::schedule::kExitFailed;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  return Main(argc, argv);
}
#else
int main(int argc, char** argv) {
  return Main(argc, argv);
}
#endif
