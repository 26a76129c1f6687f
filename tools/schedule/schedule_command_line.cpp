#include "tools/schedule/schedule_command_line.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "exchange/device_year_moment.h"

namespace toran::tools {
namespace {

using Job = ScheduleCommand::Job;
using Listing = ScheduleCommand::Listing;

// moment's offsets reach ten device years either way: far enough to write any schedule by.
constexpr long long kMaxOffsetSeconds = 10LL * kYearSeconds;

struct CommandForm {
  std::string_view name;
  Job job;
  std::string_view files;  // the file arguments as the usage names them
  std::size_t file_count;
};

constexpr CommandForm kForms[] = {
    {"compile", Job::kCompile, "SCHEDULE.txt SCHEDULE.bin", 2},
    {"print", Job::kPrint, "SCHEDULE.bin", 1},
    {"sun", Job::kSun, "RULES.txt SCHEDULE.bin", 2},
    {"plot", Job::kPlot, "SCHEDULE.bin OUT.svg", 2},
};

bool IsOption(std::string_view arg) {
  return arg.size() > 1 && arg[0] == '-';
}

// Whether text is written as a whole number of seconds: "+60", "-3600", "0".
bool IsWholeNumber(std::string_view text) {
  if (text.starts_with('+') || text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The seconds of a whole number; nothing when it is too large for a long long.
std::optional<long long> Seconds(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return v;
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
    const std::string named = "moment " + args[i];
    if (!IsWholeNumber(args[i]))
      return Mistake(named + ": not a number of seconds (such as +60 or -3600)");
    const auto seconds = Seconds(args[i]);
    if (!seconds) return Mistake(named + ": more than ten years from now");
    if (std::llabs(*seconds) > kMaxOffsetSeconds)
      return Mistake(named + ": more than ten years from now");
    out.command.offsets.push_back(*seconds);
  }
  if (out.command.offsets.empty()) out.command.offsets.push_back(0);
  return out;
}

}  // namespace

ParsedScheduleCommand ParseScheduleCommand(const std::vector<std::string>& args) {
  if (args.empty()) return Mistake("no command: compile, print, sun, plot or moment");
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h" || arg == "/?") return {};
  if (args[0] == "help") return {};
  if (args[0] == "moment") return Moment(args);
  const CommandForm* form = nullptr;
  for (const CommandForm& f : kForms)
    if (args[0] == f.name) form = &f;
  if (form == nullptr)
    return Mistake("unknown command \"" + args[0] + "\" (compile, print, sun, plot or moment)");

  const std::string name(form->name);
  ParsedScheduleCommand out;
  ScheduleCommand& c = out.command;
  c.job = form->job;
  bool listing_given = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!IsOption(arg)) {
      if (c.files.size() == form->file_count)
        return Mistake(name + " " + arg + ": one argument too many (" + name + " " +
                       std::string(form->files) + ")");
      c.files.push_back(arg);
      continue;
    }
    if (c.job == Job::kPrint && (arg == "--csv" || arg == "--nights")) {
      if (listing_given) return Mistake(name + " " + arg + ": one listing at a time");
      c.listing = arg == "--csv" ? Listing::kCsv : Listing::kNights;
      listing_given = true;
    } else if (c.job == Job::kSun && (arg == "--plot" || arg.starts_with("--plot="))) {
      if (c.plot) return Mistake(name + " " + arg + ": one plot at a time");
      if (arg == "--plot" && (i + 1 == args.size() || IsOption(args[i + 1])))
        return Mistake(name + " --plot: the picture's file name must follow (--plot OUT.svg)");
      c.plot = arg == "--plot" ? args[++i] : arg.substr(7);
      if (c.plot->empty())
        return Mistake(name + " --plot=: the picture's file name must follow (--plot OUT.svg)");
    } else {
      const char* options = c.job == Job::kPrint ? "print takes --csv or --nights"
                            : c.job == Job::kSun ? "sun takes --plot OUT.svg"
                                                 : nullptr;
      return Mistake(
          name + " " + arg + ": unknown option" +
          (options != nullptr ? std::string(" (") + options + ")" : " (" + name + " takes none)"));
    }
  }
  if (c.files.size() < form->file_count)
    return Mistake(name + ": expected " + name + " " + std::string(form->files));
  if (c.job == Job::kSun && c.plot && (*c.plot == c.files[0] || *c.plot == c.files[1]))
    return Mistake(name + " --plot " + *c.plot + ": the picture goes to a file of its own");
  return out;
}

const char* ScheduleUsage() {
  return "toran_schedule: the year schedule files of coordinated mode\n"
         "usage: toran_schedule compile SCHEDULE.txt SCHEDULE.bin\n"
         "         the schedule text to the binary file\n"
         "       toran_schedule print SCHEDULE.bin [--csv|--nights]\n"
         "         the file as text (the item in force now marked), one line per entry, or\n"
         "         one line per night\n"
         "       toran_schedule sun RULES.txt SCHEDULE.bin [--plot OUT.svg]\n"
         "         the year's file from the sun at a place, and its picture\n"
         "       toran_schedule plot SCHEDULE.bin OUT.svg\n"
         "         the year as a picture: the dates across, the hours of the night up\n"
         "       toran_schedule moment [+SECONDS...]\n"
         "         the moment of the device year now, or one line per offset\n"
         "       toran_schedule --help\n"
         "Moments are local standard time in the device year (366 days, a 29 February in\n"
         "every year). Texts are UTF-8, with or without a byte-order mark.\n"
         "Exit codes: 0 done; 1 a file could not be read or written; 2 a mistake in the\n"
         "command line or in an input file.\n";
}

}  // namespace toran::tools
