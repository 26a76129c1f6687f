#include "tools/schedule/schedule_command_line.h"

#include <cstdlib>
#include <string_view>

#include "exchange/device_year_moment.h"
#include "host/whole_number.h"
#include "tools/schedule/schedule_texts.h"

namespace toran::schedule {
namespace {

using Job = ScheduleCommand::Job;
using Listing = ScheduleCommand::Listing;

// moment's offsets reach ten device years either way: far enough to write any schedule by.
constexpr long long kMaxOffsetSeconds = 10LL * exchange::kYearSeconds;

struct CommandForm {
  std::string_view name;
  Job job;
  std::string_view files;  // the file arguments as the usage names them
  std::size_t file_count;
};

// moment has no row here: its arguments are numbers, so it is handled before this table is
// searched.
constexpr CommandForm kForms[] = {
    {"compile", Job::kCompile, "SCHEDULE.txt SCHEDULE.bin", 2},
    {"print", Job::kPrint, "SCHEDULE.bin", 1},
    {"sun", Job::kSun, "RULES.txt SCHEDULE.bin", 2},
    {"plot", Job::kPlot, "SCHEDULE.bin OUT.svg", 2},
};

// A lone "-" is too short to be an option and counts as a file name.
bool IsOption(std::string_view arg) {
  return arg.size() > 1 && arg[0] == '-';
}

// Whether text is written as a whole number of seconds: "+60", "-3600", "0".
bool IsWholeNumber(std::string_view text) {
  // One sign at most is dropped, so "+-5" fails on its second sign and a bare "+" on being empty.
  if (text.starts_with('+') || text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The seconds of a whole number; nothing when it is too large for a long long.
std::optional<long long> Seconds(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  return host::ParseWhole(text);
}

ParsedScheduleCommand Mistake(std::string error) {
  ParsedScheduleCommand out;
  out.error = std::move(error);
  return out;
}

ParsedScheduleCommand Moment(const std::vector<std::string>& args) {
  ParsedScheduleCommand out;
  out.command.job = Job::kMoment;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (!IsWholeNumber(args[i]))
      return Mistake(Say(ScheduleText::kMomentNotSeconds, {args[i]}));
    // The text is known to be digits with an optional sign, so a failure here means it is too
    // large, hence the other message.
    const auto seconds = Seconds(args[i]);
    if (!seconds) return Mistake(Say(ScheduleText::kMomentTooFar, {args[i]}));
    if (std::llabs(*seconds) > kMaxOffsetSeconds)
      return Mistake(Say(ScheduleText::kMomentTooFar, {args[i]}));
    out.command.offsets.push_back(*seconds);
  }
  // With no offsets the command still prints one line, the moment now.
  if (out.command.offsets.empty()) out.command.offsets.push_back(0);
  return out;
}

}  // namespace

ParsedScheduleCommand ParseScheduleCommand(const std::vector<std::string>& args) {
  if (args.empty()) return Mistake(Say(ScheduleText::kNoCommand));
  // Help wins wherever it stands, even beside mistakes; the empty result means kHelp with no
  // error.
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h" || arg == "/?") return {};
  if (args[0] == "help") return {};
  if (args[0] == "moment") return Moment(args);
  const CommandForm* form = nullptr;
  for (const CommandForm& f : kForms)
    if (args[0] == f.name) form = &f;
  if (form == nullptr)
    return Mistake(Say(ScheduleText::kUnknownCommand, {args[0]}));

  const std::string name(form->name);
  ParsedScheduleCommand out;
  ScheduleCommand& c = out.command;
  c.job = form->job;
  bool listing_given = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!IsOption(arg)) {
      // Checked before adding, so the message names the first file too many.
      if (c.files.size() == form->file_count)
        return Mistake(Say(ScheduleText::kOneTooMany, {name, arg, form->files}));
      c.files.push_back(arg);
      continue;
    }
    if (c.job == Job::kPrint && (arg == "--csv" || arg == "--nights")) {
      // The flag also catches the same option given twice, such as --csv --csv.
      if (listing_given) return Mistake(Say(ScheduleText::kOneListing, {name, arg}));
      c.listing = arg == "--csv" ? Listing::kCsv : Listing::kNights;
      listing_given = true;
    } else if (c.job == Job::kSun && (arg == "--plot" || arg.starts_with("--plot="))) {
      if (c.plot) return Mistake(Say(ScheduleText::kOnePlot, {name, arg}));
      // A name beginning with a dash has to be written as --plot=-a.svg, since after a separate
      // --plot it would be taken for an option.
      if (arg == "--plot" && (i + 1 == args.size() || IsOption(args[i + 1])))
        return Mistake(Say(ScheduleText::kPlotNeedsName, {name, "--plot"}));
      // ++i steps over the name so that the loop does not count it as a file; 7 is the length of
      // "--plot=".
      c.plot = arg == "--plot" ? args[++i] : arg.substr(7);
      if (c.plot->empty())
        return Mistake(Say(ScheduleText::kPlotNeedsName, {name, "--plot="}));
    } else {
      const std::string options = c.job == Job::kPrint ? Say(ScheduleText::kPrintOptions)
                                  : c.job == Job::kSun ? Say(ScheduleText::kSunOptions)
                                                       : Say(ScheduleText::kTakesNone, {name});
      return Mistake(Say(ScheduleText::kUnknownOption, {name, arg, options}));
    }
  }
  // Past this check files holds exactly file_count names, which the indexing below and the
  // caller's c.files[1] rely on.
  if (c.files.size() < form->file_count)
    return Mistake(Say(ScheduleText::kExpected, {name, form->files}));
  // Compares the spelling alone; two spellings of one file are not caught here.
  if (c.job == Job::kSun && c.plot && (*c.plot == c.files[0] || *c.plot == c.files[1]))
    return Mistake(Say(ScheduleText::kPlotOwnFile, {name, *c.plot}));
  return out;
}

std::string ScheduleUsage() {
  return Say(ScheduleText::kUsage);
}

}  // namespace toran::schedule
