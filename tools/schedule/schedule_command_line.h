#pragma once
// The schedule tool's command line, read into what to do, or the mistake in it named with the
// argument it is about. The arguments are UTF-8 (on Windows converted from the wide command
// line). The exit codes of every command:
//   0  done;
//   1  the work failed: a file could not be read or written (the system's reason is said);
//   2  a mistake in the command line or in an input file (the argument, or file:line: reason).
#include <optional>
#include <string>
#include <vector>

namespace toran::schedule {

inline constexpr int kExitDone = 0, kExitFailed = 1, kExitMistake = 2;

struct ScheduleCommand {
  enum class Job { kHelp, kCompile, kPrint, kSun, kPlot, kMoment };
  enum class Listing { kText, kCsv, kNights };
  Job job = Job::kHelp;
  // compile: the text and the file; print: the file; sun: the rules and the file; plot: the
  // file and the picture.
  std::vector<std::string> files;
  Listing listing = Listing::kText;  // print
  std::optional<std::string> plot;   // sun --plot OUT.svg
  std::vector<long long> offsets;    // moment: seconds from now
};

struct ParsedScheduleCommand {
  ScheduleCommand command;
  std::string error;  // not empty: the mistake, naming the argument
};

// args: the arguments after the program's name.
ParsedScheduleCommand ParseScheduleCommand(const std::vector<std::string>& args);

// The usage text that --help prints.
std::string ScheduleUsage();

}  // namespace toran::schedule
