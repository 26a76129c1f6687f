// The schedule tool's texts in English (schedule_texts.h).
#include "tools/schedule/schedule_texts.h"

namespace toran::schedule {

using enum ScheduleText;

// Each entry pairs its key with its text, in the order of the enum. The array has kCount elements:
// an entry too many does not compile, but a forgotten one does and leaves an empty element at the
// end. {1}, {2} stand for the caller's arguments by position: kTextBadMoment with "31.02 12:00"
// and the kMomentNoSuchDay text reads: bad moment "31.02 12:00": no such day in that month. In
// kTextHeading each line must start with "#" and end in a newline, or the formatted schedule could
// not be parsed again; kTextAppliesNow must stay on one line for the same reason.
const host::TextEntry<ScheduleText> kScheduleTextsEnglish[static_cast<std::size_t>(kCount)] = {
    {kUsage,
     "toran_schedule: the year schedule files of coordinated mode\n"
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
     "command line or in an input file.\n"
     "Language: Russian for a Russian user interface, English otherwise;\n"
     "TORAN_LANGUAGE=en or ru chooses.\n"},
    {kSeeHelp, "(toran_schedule --help lists the commands)"},
    {kNoCommand, "no command: compile, print, sun, plot or moment"},
    {kUnknownCommand, "unknown command \"{1}\" (compile, print, sun, plot or moment)"},
    {kMomentNotSeconds, "moment {1}: not a number of seconds (such as +60 or -3600)"},
    {kMomentTooFar, "moment {1}: more than ten years from now"},
    {kOneTooMany, "{1} {2}: one argument too many ({1} {3})"},
    {kOneListing, "{1} {2}: one listing at a time"},
    {kOnePlot, "{1} {2}: one plot at a time"},
    {kPlotNeedsName, "{1} {2}: the picture's file name must follow (--plot OUT.svg)"},
    {kPrintOptions, "print takes --csv or --nights"},
    {kSunOptions, "sun takes --plot OUT.svg"},
    {kTakesNone, "{1} takes none"},
    {kUnknownOption, "{1} {2}: unknown option ({3})"},
    {kExpected, "{1}: expected {1} {2}"},
    {kPlotOwnFile, "{1} --plot {2}: the picture goes to a file of its own"},
    {kCannotRead, "{1}: cannot read the file: {2}"},
    {kCannotWrite, "{1}: cannot write the file: {2}"},
    {kSameAsInput, "the same file as the input: it is not overwritten"},
    {kWarning, "{1}: warning: {2}"},
    {kNotScheduleFile, "{1}: not a schedule file: {2}"},
    {kCompiled, "{1}: {2} entries, {3} bytes"},
    {kReadAt, "# {1}, read at {2} of the device year"},
    {kSwitchingMoments, "{1} switching moments"},
    {kPicture, "{1}: the year of {2} as a picture"},
    {kSunCompiled, "{1}: the sun of {2}, {3} entries, {4} bytes"},
    {kUnexpectedFailure, "unexpected failure"},
    {kWhatScheduleText, "a schedule text"},
    {kWhatRulesText, "a rules text"},
    {kTextExpectBefore, "expected \"before\" and three output states 0 or 1"},
    {kTextSecondBefore, "a second \"before\" line"},
    {kTextBadMoment, "bad moment \"{1}\": {2}"},
    {kTextExpectStates, "expected three output states 0 or 1 after the moment"},
    {kTextIncreasing, "moments must stand in increasing order"},
    {kWarnNoMomentAllOff, "no switching moment: every output stays off all year"},
    {kWarnNoMomentStay, "no switching moment: outputs 1 2 3 stay {1} all year"},
    {kWarnNeverOn, "no output is ever switched on: every output stays off all year"},
    {kTextHeading,
     "# Year schedule: moments of the device year (a 29 February in every year), local\n"
     "# standard time, and the states of outputs 1 2 3 from that moment on.\n"},
    {kTextAppliesNow, "applies now"},
    {kMomentForm, "a moment is written DD.MM HH:MM:SS"},
    {kMomentNoSuchMonth, "no such month"},
    {kMomentNoSuchDay, "no such day in that month"},
    {kMomentNoSuchTime, "no such time of day"},
    {kMomentOddSecond, "the schedule counts in steps of 2 seconds: use an even second"},
    {kRuleNoPlace, "no \"place LATITUDE LONGITUDE\" rule"},
    {kRuleNoOffset, "no \"utc_offset HOURS\" rule: the cabinet clock's local standard time"},
    {kRuleSecond, "a second \"{1}\" rule"},
    {kRuleUnknown,
     "unknown rule \"{1}\" "
     "(the rules: place, utc_offset, year, dusk, dawn, night, economy, except)"},
    {kRulePlaceForm, "expected \"place LATITUDE LONGITUDE\" in decimal degrees"},
    {kRuleLatitude, "a latitude lies within -90 to 90 degrees"},
    {kRuleLongitude, "a longitude lies within -180 to 180 degrees"},
    {kRuleOffsetForm, "expected \"utc_offset HOURS\" or HOURS:MINUTES, such as +3 or +5:30"},
    {kRuleOffsetRange, "a UTC offset lies within -12 to +14 hours"},
    {kRuleYearForm, "expected \"year YYYY\""},
    {kRuleYearRange, "the sun is computed for years 1950 to 2100"},
    {kRuleDuskNotSunrise, "dusk is when the sun goes down: \"sunset\", not \"sunrise\""},
    {kRuleDawnNotSunset, "dawn is when the sun comes up: \"sunrise\", not \"sunset\""},
    {kRuleMomentForm, "expected \"{1} {2}|civil|altitude DEGREES [MINUTES]\""},
    {kRuleAltitude, "an altitude lies within -30 to 30 degrees"},
    {kRuleOffsetMinutes, "an offset is a whole number of minutes, such as +10 or -15"},
    {kRuleOffsetAtMost, "an offset of at most {1} minutes either way"},
    {kRuleNightForm, "expected \"night\" and three output states 0 or 1"},
    {kRuleEconomyForm, "expected \"economy HH:MM HH:MM\" and three output states 0 or 1"},
    {kRuleEconomyEmpty, "an economy window ends where it starts"},
    {kRuleExceptForm,
     "expected \"except DD.MM[-DD.MM]\" and \"off\" or \"night\" with three states"},
    {kRuleRangeForward, "a date range runs forward within the year"},
    {kRuleUnknownNear, "unknown rule \"{1}\": did you mean \"{2}\"?"},
    {kRuleDecimalComma, "decimal degrees are written with a point, not a comma: \"{1}\""},
    {kRuleNoSuchDate, "no such date \"{1}\": {2}"},
    {kTextDidYouMean, "unknown word \"{1}\": did you mean \"{2}\"?"},
    {kReasonFolder, "a folder, not a file"},
    {kReasonReadOnly, "{1} (the file is read-only)"},
    {kReasonNoEntry, "No such file or directory"},
    {kReasonDenied, "Permission denied"},
    {kReasonReadOnlySystem, "Read-only file system"},
    {kReasonNoSpace, "No space left on device"},
    {kReasonNotFolder, "Not a directory"},
    {kReasonBusy, "Device or resource busy"},
    {kFileShort, "shorter than its 4-byte table offset"},
    {kFileTableBeyond, "the table offset lies beyond the end of the file"},
    {kFileNoRecord0, "no state record 0"},
    {kFileTableEnds, "the table ends beyond the end of the file"},
    {kFileRecordBeyond, "entry {1} names record {2} beyond the end of the file"},
    {kFileNeverApplies, "entry {1} starts after the end of the year and never applies"},
    {kNightsHeading,
     "# One line per night, from noon to noon (12:00 of the clock), under the date of its\n"
     "# evening. Each item is a change, its time and the states of outputs 1 2 3 from then on:\n"
     "#   on       the lights go on\n"
     "#   economy  outputs go off, none goes on\n"
     "#   back     outputs go back on, none goes off\n"
     "#   change   some outputs go off and others on\n"
     "#   off      every output goes off (no states follow)\n"
     "#   lit      still lit at 12:00:00 (a polar night): the night before goes on unbroken\n"
     "#   unlit    no lights this night (a white night, a polar day, an exception)\n"},
    {kPlotOutput, "output"},
    {kPlotDusk, "dusk"},
    {kPlotDawn, "dawn"},
    {kPlotEconomy, "economy"},
    {kPlotExceptions, "exception nights"},
    {kPlotCaption,
     "One column per night of the device year (366 days): noon at the bottom, midnight in the "
     "middle, the next noon at the top; shaded where the output is on. Local standard time."},
    {kPlotSunSubtitle, "place {1} {2}, utc_offset {3}, the sun of {4}"},
};

}  // namespace toran::schedule
