// The schedule tool's command line: what each line is taken for, and each mistake named with
// the argument it is about, as the exit code 2 says it.
#include "tools/schedule/schedule_command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The command line: what each is taken for, and each mistake named with its argument.
TEST(ScheduleCommandLine, ReadsCommandsAndNamesTheirMistakes) {
  using Job = toran::schedule::ScheduleCommand::Job;
  using Listing = toran::schedule::ScheduleCommand::Listing;
  // Members from job on have default initialisers, so a row need spell out just the leading ones
  // it cares about. Initialisation goes by position: a row that sets offsets must also write
  // files, listing and plot, as the moment rows do, and a new member placed in the middle would
  // shift the values of the existing rows.
  struct Row {
    std::vector<std::string> args;
    // The whole message is compared, so a change of wording in the parser has to be repeated here.
    std::string error;  // "" when the line is taken
    // The help rows rest on this default and on the empty files below: print park.bin --help must
    // come back as kHelp with park.bin dropped.
    Job job = Job::kHelp;
    // Positional arguments in the order given, options taken out: print --nights park.bin leaves
    // just park.bin.
    std::vector<std::string> files = {};
    Listing listing = Listing::kText;
    // Filled by sun's --plot option in either spelling, --plot y.svg or --plot=y.svg. The plot
    // command's own picture is an ordinary second entry in files, and this stays nullopt.
    std::optional<std::string> plot = std::nullopt;
    // Seconds from now, signed. A bare moment yields one offset of 0, not an empty list. The
    // largest value taken is 316224000, which is 3660 days of 86400 seconds; one second more is an
    // error.
    std::vector<long long> offsets = {};
  } rows[] = {
      {{"--help"}, ""},
      {{"help"}, ""},
      {{"print", "park.bin", "--help"}, ""},
      {{"compile", "Расписание.txt", "Расписание.bin"},
       "",
       Job::kCompile,
       {"Расписание.txt", "Расписание.bin"}},
      {{"print", "park.bin"}, "", Job::kPrint, {"park.bin"}},
      {{"print", "--nights", "park.bin"}, "", Job::kPrint, {"park.bin"}, Listing::kNights},
      {{"print", "park.bin", "--csv"}, "", Job::kPrint, {"park.bin"}, Listing::kCsv},
      {{"sun", "r.txt", "y.bin"}, "", Job::kSun, {"r.txt", "y.bin"}},
      {{"sun", "r.txt", "y.bin", "--plot", "Год.svg"},
       "",
       Job::kSun,
       {"r.txt", "y.bin"},
       Listing::kText,
       "Год.svg"},
      {{"sun", "--plot=y.svg", "r.txt", "y.bin"},
       "",
       Job::kSun,
       {"r.txt", "y.bin"},
       Listing::kText,
       "y.svg"},
      {{"plot", "y.bin", "y.svg"}, "", Job::kPlot, {"y.bin", "y.svg"}},
      {{"moment"}, "", Job::kMoment, {}, Listing::kText, std::nullopt, {0}},
      {{"moment", "+0", "-60", "120", "+316224000"},
       "",
       Job::kMoment,
       {},
       Listing::kText,
       std::nullopt,
       {0, -60, 120, 316224000}},

      {{}, "no command: compile, print, sun, plot or moment"},
      {{"draw", "x"}, "unknown command \"draw\" (compile, print, sun, plot or moment)"},
      {{"moment", "+abc"}, "moment +abc: not a number of seconds (such as +60 or -3600)"},
      {{"moment", "+-5"}, "moment +-5: not a number of seconds (such as +60 or -3600)"},
      {{"moment", "60s"}, "moment 60s: not a number of seconds (such as +60 or -3600)"},
      {{"moment", "+316224001"}, "moment +316224001: more than ten years from now"},
      {{"moment", "99999999999999999999"},
       "moment 99999999999999999999: more than ten years from now"},
      {{"print", "X.bin", "--bogus"},
       "print --bogus: unknown option (print takes --csv or --nights)"},
      {{"print", "X.bin", "--csv", "--nights"}, "print --nights: one listing at a time"},
      {{"print"}, "print: expected print SCHEDULE.bin"},
      {{"print", "a.bin", "b.bin"}, "print b.bin: one argument too many (print SCHEDULE.bin)"},
      {{"compile", "a.txt"}, "compile: expected compile SCHEDULE.txt SCHEDULE.bin"},
      {{"compile", "a.txt", "a.bin", "--csv"},
       "compile --csv: unknown option (compile takes none)"},
      {{"sun", "r.txt", "y.bin", "--plot"},
       "sun --plot: the picture's file name must follow (--plot OUT.svg)"},
      {{"sun", "r.txt", "y.bin", "--plot", "y.bin"},
       "sun --plot y.bin: the picture goes to a file of its own"},
      {{"plot", "y.bin"}, "plot: expected plot SCHEDULE.bin OUT.svg"},
      {{"plot", "y.bin", "y.svg", "--nights"}, "plot --nights: unknown option (plot takes none)"},
  };
  for (const Row& row : rows) {
    std::string line;
    // Arguments are joined for the failure trace alone; the parser gets the vector, without a
    // program name in front. The row with no arguments shows an empty trace.
    for (const std::string& a : row.args) line += a + " ";
    SCOPED_TRACE(line);
    const toran::schedule::ParsedScheduleCommand parsed =
        toran::schedule::ParseScheduleCommand(row.args);
    EXPECT_EQ(parsed.error, row.error);
    // The test is on the expected error, not the parsed one. A row that expects a mistake
    // therefore checks nothing in command, while a valid line wrongly refused still has its fields
    // compared and reported.
    if (!row.error.empty()) continue;
    EXPECT_EQ(parsed.command.job, row.job);
    EXPECT_EQ(parsed.command.files, row.files);
    EXPECT_EQ(parsed.command.listing, row.listing);
    // Optionals compare equal when both are empty or both hold equal strings, so an empty file
    // name would not pass for nullopt.
    EXPECT_EQ(parsed.command.plot, row.plot);
    EXPECT_EQ(parsed.command.offsets, row.offsets);
  }
}

}  // namespace
