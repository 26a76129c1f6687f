/*
 * Turns the line-by-line text of a year schedule into an exchange::YearSchedule and back, and
 * warns about schedules that switch nothing. The parser cuts each line at its comment, splits it
 * into words and reads either a "before" item or a moment with three states. Mistakes are
 * collected with their line numbers, and a schedule is handed over only if there were none.
 * Entries hold their start in 2-second units, so the parser halves the seconds and the formatter
 * doubles them again. User-facing wording comes from the catalogue through Say, while the keyword
 * "before" and the digits 0 and 1 are the same in each language.
 */
#include "tools/schedule/schedule_text.h"

#include <sstream>

#include "exchange/device_year_moment.h"
#include "host/text_words.h"
#include "tools/schedule/near_word.h"
#include "tools/schedule/schedule_texts.h"

namespace toran::schedule {
namespace {

// Three words, each 0 or 1.
std::optional<exchange::OutputStates> ParseStates(const std::vector<std::string_view>& words,
                                                  std::size_t first) {
  // The count must be exact, so both missing and surplus words are refused, and words[first + k]
  // below stays in range. With first = 1, "before 1 0 1" has 4 words and passes; "before 1 0" and
  // "before 1 0 1 1" do not.
  if (words.size() != first + 3) return std::nullopt;
  exchange::OutputStates out{};
  for (std::size_t k = 0; k < 3; ++k) {
    const std::string_view w = words[first + k];
    // The whole word is compared, so "01", "on" or "1," is refused rather than read in part.
    if (w != "0" && w != "1") return std::nullopt;
    out[k] = w == "1";
  }
  return out;
}

// Writes the states in the form ParseStates accepts: outputs 1 and 3 on give "1 0 1". The braces
// build the string from a list of characters.
std::string StatesText(const exchange::OutputStates& s) {
  return std::string{s[0] ? '1' : '0', ' ', s[1] ? '1' : '0', ' ', s[2] ? '1' : '0'};
}

}  // namespace

// Maps the reason ReadMoment leaves behind to a catalogue text. The switch has no default, so a
// compiler that checks enum switches can point out an enumerator added later.
std::string MomentProblemText(exchange::MomentProblem problem) {
  switch (problem) {
    case exchange::MomentProblem::kNoSuchMonth:
      return Say(ScheduleText::kMomentNoSuchMonth);
    case exchange::MomentProblem::kNoSuchDay:
      return Say(ScheduleText::kMomentNoSuchDay);
    case exchange::MomentProblem::kNoSuchTime:
      return Say(ScheduleText::kMomentNoSuchTime);
    case exchange::MomentProblem::kOddSecond:
      return Say(ScheduleText::kMomentOddSecond);
    // These two have no wording of their own and share the general hint below on how a moment is
    // written. A value outside the enumerators would end there too.
    case exchange::MomentProblem::kNone:
    case exchange::MomentProblem::kForm:
      break;
  }
  return Say(ScheduleText::kMomentForm);
}

// Goes on after a bad line, so one run reports the mistakes of the whole text, at most one for
// each line. A text with no items is no error: it gives a schedule without entries, which
// ScheduleWarnings then remarks on.
ParsedSchedule ParseScheduleText(std::string_view text) {
  ParsedSchedule result;
  exchange::YearSchedule schedule;
  bool have_before = false;
  int number = 0;
  std::size_t pos = 0;
  // With <= the piece after the last newline is read as a line too. For "a\n" (size 2) the first
  // pass leaves pos = 2, the second reads an empty line and leaves pos = 3, which ends the loop.
  // An empty text makes one pass.
  while (pos <= text.size()) {
    // For a last line without a newline, find gives npos, the largest size_t, and min brings it
    // down to the end of the text.
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    // pos and number move on before any continue below; otherwise a skipped line would be read
    // forever, or blank and comment lines would shift the reported line numbers.
    pos = end + 1;
    ++number;
    // Without a "#", find gives npos and substr keeps the whole line. A "#" cuts the line wherever
    // it stands, even inside a word.
    line = host::Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const auto error = [&](std::string message) {
      result.errors.push_back({number, std::move(message)});
    };
    const std::vector<std::string_view> words = host::Words(line);
    // A "before" line may stand anywhere, even after entries, since it takes no part in the order
    // check below.
    if (words[0] == "before") {
      // A malformed "before" does not set have_before, so a correct one further down is not also
      // reported as the second.
      const auto states = ParseStates(words, 1);
      if (!states)
        error(Say(ScheduleText::kTextExpectBefore));
      else if (have_before)
        error(Say(ScheduleText::kTextSecondBefore));
      else
        schedule.before = *states, have_before = true;
      continue;
    }
    // Date and time arrive as two words and are joined again with a single space, whatever spacing
    // the line had. If only one word is there, ReadMoment gets it alone and decides.
    std::string moment(words[0]);
    if (words.size() > 1) moment.append(" ").append(words[1]);
    exchange::MomentProblem why = exchange::MomentProblem::kNone;
    const auto second = ReadMoment(moment, &why);
    static constexpr std::string_view kBefore[] = {"before"};
    // Tried only when the moment could not be read, and before the general message, so a misspelt
    // keyword is answered with a suggestion instead of a complaint about a bad moment. The list
    // holds just "before", the one keyword of this format.
    if (const auto near = !second ? NearWord(words[0], kBefore) : std::nullopt) {
      error(Say(ScheduleText::kTextDidYouMean, {words[0], *near}));
      continue;
    }
    if (!second) {
      error(Say(ScheduleText::kTextBadMoment, {moment, MomentProblemText(why)}));
      continue;
    }
    // Words 0 and 1 were the moment, so the states start at word 2 and an entry line has exactly
    // five words. This is why a time left out altogether cannot pass.
    const auto states = ParseStates(words, 2);
    if (!states) {
      error(Say(ScheduleText::kTextExpectStates));
      continue;
    }
    // From seconds to the 2-second units of the entries: 86400 becomes 43200. The halving is exact
    // only for an even second.
    const std::uint32_t start = *second / 2;
    // Equal moments are refused as well as earlier ones. The comparison is with the last accepted
    // entry, so a refused line does not move the bound: after a start of 10, both 5 and a
    // following 8 are reported. The empty check must come first, as back() needs an element.
    if (!schedule.entries.empty() && start <= schedule.entries.back().start) {
      error(Say(ScheduleText::kTextIncreasing));
      continue;
    }
    schedule.entries.push_back({start, *states});
  }
  // A single error withholds the whole schedule, so a caller cannot go on with one that lacks the
  // refused lines.
  if (result.errors.empty()) result.schedule = std::move(schedule);
  return result;
}

// Writes the heading, the "before" line and one line per entry in stored order. ParseScheduleText
// can read the result again: the translated parts stand behind "#".
std::string FormatScheduleText(const exchange::YearSchedule& schedule,
                               std::optional<std::uint32_t> now) {
  // Empty in two cases: no now was given, or no entry is in force at now. The "before" line below
  // tells them apart by testing now itself.
  const std::optional<std::size_t> current =
      now ? EntryInForce(schedule, *now) : std::optional<std::size_t>{};
  // The comments in the user's language: the text still compiles as it is.
  const std::string now_comment = "   # " + Say(ScheduleText::kTextAppliesNow);
  // Points into now_comment, which must stay alive and unchanged until the last line is written. A
  // plain pointer lets both conditional expressions below choose between it and "".
  const char* kNow = now_comment.c_str();
  std::ostringstream out;
  out << Say(ScheduleText::kTextHeading);
  // With a now but no entry in force, the states of "before" are the ones that apply, so this line
  // gets the mark.
  out << "before " << StatesText(schedule.before) << (now && !current ? kNow : "") << "\n";
  for (std::size_t i = 0; i < schedule.entries.size(); ++i) {
    const exchange::ScheduleEntry& e = schedule.entries[i];
    // Doubling turns the stored units back into seconds for MomentText: 43200 gives 86400. An
    // empty current compares unequal to every i, so without now no entry is marked.
    out << exchange::MomentText(e.start * 2) << "  " << StatesText(e.outputs)
        << (current == i ? kNow : "") << "\n";
  }
  return out.str();
}

// Returns at most one warning, the most specific that fits. The tests depend on their order: the
// first covers no entries and all off, the second can then assume that some output is on, and the
// third that entries exist.
std::vector<std::string> ScheduleWarnings(const exchange::YearSchedule& schedule) {
  const auto any_on = [](const exchange::OutputStates& s) { return s[0] || s[1] || s[2]; };
  // The states before the first entry count too: "before 1 0 0" followed by entries that are all
  // off is not reported as never on.
  bool ever_on = any_on(schedule.before);
  for (const exchange::ScheduleEntry& e : schedule.entries) ever_on = ever_on || any_on(e.outputs);
  if (schedule.entries.empty() && !ever_on) return {Say(ScheduleText::kWarnNoMomentAllOff)};
  // Here at least one output is on in "before", so the message names the states: for "before 1 0
  // 0" the user reads that outputs 1 2 3 stay 1 0 0 all year.
  if (schedule.entries.empty())
    return {Say(ScheduleText::kWarnNoMomentStay, {StatesText(schedule.before)})};
  if (!ever_on) return {Say(ScheduleText::kWarnNeverOn)};
  return {};
}

}  // namespace toran::schedule
