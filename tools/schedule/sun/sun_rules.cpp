/*
 * Reads the text of the sun rules into a SunRules, or into a list of errors that carry line
 * numbers. ParseSunRules makes one Parser, whose Run cuts the text into lines, strips comments and
 * hands the words of each remaining line to a handler chosen by the first word. A handler writes
 * to the shared rules_ only after its checks pass; otherwise it records an error and parsing goes
 * on, so one run can report several lines. At the end Run checks that the two mandatory rules were
 * seen, and gives out the rules only if no error was recorded.
 */
#include "tools/schedule/sun/sun_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "exchange/device_year_moment.h"
#include "host/text_words.h"
#include "host/whole_number.h"
#include "tools/schedule/near_word.h"
#include "tools/schedule/schedule_text.h"
#include "tools/schedule/schedule_texts.h"
#include "tools/schedule/sun/solar_position.h"

namespace toran::schedule::sun {
namespace {

// Four hours; the limit holds in both directions, for dusk as for dawn.
constexpr int kMaxOffsetMinutes = 240;

// The candidates for the hint on a misspelt name. Rule compares names on its own, so a new rule
// has to be added in both places to be suggested.
constexpr std::string_view kRuleNames[] = {"place", "utc_offset", "year",    "dusk",
                                           "dawn",  "night",      "economy", "except"};

using WordList = std::vector<std::string_view>;

// A decimal number, with an optional sign ("+3", "-0.833", "55.75").
std::optional<double> Number(std::string_view w) {
  if (!w.empty() && w[0] == '+') w.remove_prefix(1);
  return host::ParseFinite(w);
}

// A whole number with an optional sign.
std::optional<int> Whole(std::string_view w) {
  if (!w.empty() && w[0] == '+') w.remove_prefix(1);
  return host::ParseWholeAs<int>(w, std::numeric_limits<int>::min(),
                                 std::numeric_limits<int>::max());
}

// "+3", "-10", "+5:30": minutes east of UTC.
std::optional<int> UtcOffset(std::string_view w) {
  // The sign is kept apart because "-0:30" would lose it in the hours: 0 hours and 30 minutes make
  // 30, then -30.
  const bool negative = !w.empty() && w[0] == '-';
  if (!w.empty() && (w[0] == '-' || w[0] == '+')) w.remove_prefix(1);
  const std::size_t colon = w.find(':');
  const auto hours = Whole(w.substr(0, colon));
  const auto minutes =
      colon == std::string_view::npos ? std::optional<int>{0} : Whole(w.substr(colon + 1));
  // Two characters must follow the colon, so "+5:3" is refused rather than taken for 5:03 or 5:30.
  if (!hours || !minutes || *hours < 0 || *minutes < 0 || *minutes > 59 ||
      (colon != std::string_view::npos && w.size() - colon != 3))
    return std::nullopt;
  const int total = *hours * 60 + *minutes;
  return negative ? -total : total;
}

// "HH:MM" or "HH:MM:SS": seconds of the day.
std::optional<std::uint32_t> ClockTime(std::string_view w) {
  // Borrows the parser of year moments: 1 January is day 0, so the second of the year is the
  // second of the day, and "01:00" gives 3600.
  const auto second = exchange::ParseMoment(std::string("01.01 ").append(w), nullptr);
  if (!second) return std::nullopt;
  return *second;
}

// "DD.MM": the day of the device year; why it is none in *problem.
std::optional<std::uint32_t> DayOfYear(std::string_view w,
                                       exchange::MomentProblem* problem = nullptr) {
  exchange::MomentProblem why = exchange::MomentProblem::kNone;
  const auto second = exchange::ReadMoment(std::string(w).append(" 00:00"), &why);
  // *problem is left alone on success, so a caller can pass one variable for two dates and a good
  // second date does not wipe out the reason of the first.
  if (problem != nullptr && why != exchange::MomentProblem::kNone) *problem = why;
  if (!second) return std::nullopt;
  return *second / 86400;
}

// The words from `first` on with every decimal comma a point, when that makes each a number:
// "55,75 37,62" gives "55.75 37.62". Nothing when no word has a comma or the points do not help.
std::optional<std::string> WithDecimalPoints(const std::vector<std::string_view>& words,
                                             std::size_t first) {
  std::string fixed;
  bool comma = false;
  for (std::size_t i = first; i < words.size(); ++i) {
    std::string word(words[i]);
    comma = comma || word.find(',') != std::string::npos;
    std::replace(word.begin(), word.end(), ',', '.');
    if (!Number(word)) return std::nullopt;
    fixed += (i == first ? "" : " ") + word;
  }
  if (!comma) return std::nullopt;
  return fixed;
}

std::optional<exchange::OutputStates> States(const WordList& words, std::size_t first) {
  // The count is exact: extra words after the three outputs make the rule malformed too.
  if (words.size() != first + 3) return std::nullopt;
  exchange::OutputStates out{};
  for (std::size_t k = 0; k < 3; ++k) {
    if (words[first + k] != "0" && words[first + k] != "1") return std::nullopt;
    out[k] = words[first + k] == "1";
  }
  return out;
}

class Parser {
 public:
  ParsedSunRules Run(std::string_view text) {
    std::size_t pos = 0;
    // The piece after a final newline counts as one more line, which is blank and skipped. After
    // the last line pos is size + 1, which ends the loop.
    while (pos <= text.size()) {
      const std::size_t end = std::min(text.find('\n', pos), text.size());
      std::string_view line = text.substr(pos, end - pos);
      line = host::Trim(line.substr(0, line.find('#')));
      pos = end + 1;
      ++line_;
      if (line.empty()) continue;
      Rule(host::Words(line));
      last_rule_line_ = line_;
    }
    // What is missing is reported at the last rule.
    line_ = std::max(last_rule_line_, 1);
    if (!have_place_) Error(Say(ScheduleText::kRuleNoPlace));
    if (!have_offset_) Error(Say(ScheduleText::kRuleNoOffset));
    ParsedSunRules result;
    result.errors = std::move(errors_);
    if (result.errors.empty()) result.rules = std::move(rules_);
    return result;
  }

 private:
  void Error(std::string message) { errors_.push_back({line_, std::move(message)}); }

  // Whether the rule may stand here: each of these once.
  bool Once(bool& seen, std::string_view name) {
    // The flag is set even if the rule then proves malformed, so a bad "place" gives its own error
    // and not also the one for a missing place. A second rule of the name is refused and the first
    // one's values stand.
    if (seen) Error(Say(ScheduleText::kRuleSecond, {name}));
    return !std::exchange(seen, true);
  }

  void Rule(const WordList& w) {
    const std::string_view name = w[0];
    if (name == "place") return Place(w);
    if (name == "utc_offset") return Offset(w);
    if (name == "year") return Year(w);
    if (name == "dusk") return Moment(w, rules_.dusk, have_dusk_);
    if (name == "dawn") return Moment(w, rules_.dawn, have_dawn_);
    if (name == "night") return Night(w);
    if (name == "economy") return Economy(w);
    if (name == "except") return Except(w);
    if (const auto near = NearWord(name, kRuleNames))
      return Error(Say(ScheduleText::kRuleUnknownNear, {name, *near}));
    Error(Say(ScheduleText::kRuleUnknown, {name}));
  }

  void Place(const WordList& w) {
    if (!Once(have_place_, "place")) return;
    const auto lat = w.size() == 3 ? Number(w[1]) : std::nullopt;
    const auto lon = w.size() == 3 ? Number(w[2]) : std::nullopt;
    if (!lat || !lon) {
      // A decimal comma stays an error, but the message shows the corrected rule: "place 55,75
      // 37,62" is answered with "place 55.75 37.62".
      if (const auto fixed = w.size() == 3 ? WithDecimalPoints(w, 1) : std::nullopt)
        return Error(Say(ScheduleText::kRuleDecimalComma, {"place " + *fixed}));
      return Error(Say(ScheduleText::kRulePlaceForm));
    }
    if (std::fabs(*lat) > 90) return Error(Say(ScheduleText::kRuleLatitude));
    if (std::fabs(*lon) > 180) return Error(Say(ScheduleText::kRuleLongitude));
    rules_.latitude = *lat, rules_.longitude = *lon;
  }

  void Offset(const WordList& w) {
    if (!Once(have_offset_, "utc_offset")) return;
    const auto minutes = w.size() == 2 ? UtcOffset(w[1]) : std::nullopt;
    if (!minutes) return Error(Say(ScheduleText::kRuleOffsetForm));
    // UTC-12 to UTC+14, both ends included: -720 to 840 minutes.
    if (*minutes < -12 * 60 || *minutes > 14 * 60)
      return Error(Say(ScheduleText::kRuleOffsetRange));
    rules_.utc_offset_minutes = *minutes;
  }

  void Year(const WordList& w) {
    if (!Once(have_year_, "year")) return;
    const auto year = w.size() == 2 ? Whole(w[1]) : std::nullopt;
    if (!year) return Error(Say(ScheduleText::kRuleYearForm));
    if (*year < 1950 || *year > 2100) return Error(Say(ScheduleText::kRuleYearRange));
    rules_.year = *year;
  }

  // dusk|dawn sunset|sunrise|civil|altitude DEGREES [OFFSET]
  void Moment(const WordList& w, SunMoment& moment, bool& seen) {
    if (!Once(seen, w[0])) return;
    // The index where the offset may stand: 2 after "sunset" or "civil", 3 after "altitude
    // DEGREES".
    std::size_t next = 2;
    std::optional<double> altitude;
    // Dusk is the sun going down and dawn the sun coming up: "dusk sunrise" names the other.
    const bool dusk = w[0] == "dusk";
    if (w.size() >= 2 && w[1] == (dusk ? "sunrise" : "sunset"))
      return Error(
          Say(dusk ? ScheduleText::kRuleDuskNotSunrise : ScheduleText::kRuleDawnNotSunset));
    if (w.size() >= 2 && w[1] == (dusk ? "sunset" : "sunrise")) altitude = kSunriseAltitude;
    if (w.size() >= 2 && w[1] == "civil") altitude = kCivilTwilightAltitude;
    if (w.size() >= 3 && w[1] == "altitude") altitude = Number(w[2]), next = 3;
    if (const auto fixed = w.size() >= 3 && w[1] == "altitude" && !altitude
                               ? WithDecimalPoints({w[2]}, 0)
                               : std::nullopt)
      return Error(Say(ScheduleText::kRuleDecimalComma, {"altitude " + *fixed}));
    // "dusk altitude -4 +10" has next = 3 and four words, the most allowed; a fifth is an error.
    if (!altitude || w.size() > next + 1)
      return Error(Say(ScheduleText::kRuleMomentForm, {w[0], dusk ? "sunset" : "sunrise"}));
    if (std::fabs(*altitude) > 30) return Error(Say(ScheduleText::kRuleAltitude));
    const auto offset = w.size() > next ? Whole(w[next]) : std::optional<int>{0};
    if (!offset) return Error(Say(ScheduleText::kRuleOffsetMinutes));
    if (std::abs(*offset) > kMaxOffsetMinutes)
      return Error(Say(ScheduleText::kRuleOffsetAtMost, {std::to_string(kMaxOffsetMinutes)}));
    // A line above 0 marks a moment set by a rule; BuildSunSchedule uses it to choose the line it
    // reports when the offsets close every regular night.
    moment = {*altitude, *offset, line_};
  }

  void Night(const WordList& w) {
    if (!Once(have_night_, "night")) return;
    const auto states = States(w, 1);
    if (!states) return Error(Say(ScheduleText::kRuleNightForm));
    rules_.night = *states;
  }

  // economy FROM TO o1 o2 o3
  void Economy(const WordList& w) {
    // There is no Once here: the rule may be repeated, and the windows keep the order of the text
    // because a later one wins.
    if (w.size() != 6) return Error(Say(ScheduleText::kRuleEconomyForm));
    const auto from = ClockTime(w[1]);
    const auto to = ClockTime(w[2]);
    const auto states = States(w, 3);
    if (!from || !to || !states) return Error(Say(ScheduleText::kRuleEconomyForm));
    // A window from 23:00 to 05:00 is kept as 82800 to 18000 and crosses midnight. Equal times
    // would fall under that same case in the schedule and cover the whole day, so they are
    // refused.
    if (*from == *to) return Error(Say(ScheduleText::kRuleEconomyEmpty));
    rules_.economy.push_back({*from, *to, *states});
  }

  // except DD.MM[-DD.MM] night o1 o2 o3 | off
  void Except(const WordList& w) {
    const std::string_view dates = w.size() >= 3 ? w[1] : std::string_view{};
    // Without a dash the whole word is the first date, and the last date is the same.
    const std::size_t dash = dates.find('-');
    exchange::MomentProblem why = exchange::MomentProblem::kNone;
    const auto first = DayOfYear(dates.substr(0, dash), &why);
    const auto last =
        dash == std::string_view::npos ? first : DayOfYear(dates.substr(dash + 1), &why);
    // A date of the right form that the year has not: named, with the reason.
    if (why == exchange::MomentProblem::kNoSuchDay || why == exchange::MomentProblem::kNoSuchMonth)
      return Error(Say(ScheduleText::kRuleNoSuchDate, {dates, MomentProblemText(why)}));
    const bool off = w.size() == 3 && w[2] == "off";
    const auto states = w.size() == 6 && w[2] == "night" ? States(w, 3) : std::nullopt;
    if (!first || !last || (!off && !states)) return Error(Say(ScheduleText::kRuleExceptForm));
    // A range cannot run over New Year: 30.12-02.01 is day 364 to day 1, and needs two rules.
    if (*last < *first) return Error(Say(ScheduleText::kRuleRangeForward));
    rules_.exceptions.push_back({*first, *last, !off, states.value_or(exchange::OutputStates{})});
  }

  SunRules rules_;
  std::vector<LineError> errors_;
  int line_ = 0, last_rule_line_ = 0;
  bool have_place_ = false, have_offset_ = false, have_year_ = false, have_dusk_ = false,
       have_dawn_ = false, have_night_ = false;
};

}  // namespace

ParsedSunRules ParseSunRules(std::string_view text) {
  return Parser().Run(text);
}

}  // namespace toran::schedule::sun
