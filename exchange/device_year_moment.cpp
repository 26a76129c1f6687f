/*
 * Converts between the written form of a device-year moment and its count of seconds since 1
 * January 00:00:00. ReadMoment does the checking and arithmetic, ParseMoment wraps it and words
 * its problem code in English, and MomentText goes the other way. Both directions walk one month
 * table, so they agree on 29 February in every year.
 */
#include "exchange/device_year_moment.h"

#include <charconv>
#include <cstdio>

namespace toran::exchange {
namespace {

constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Reads exactly two decimal digits at text[at].
std::optional<int> TwoDigits(std::string_view text, std::size_t at) {
  if (at + 2 > text.size()) return std::nullopt;
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + 2, v);
  // from_chars stops at the first character that does not fit, so "1x" yields 1 with end one short
  // and is refused here.
  if (ec != std::errc{} || end != text.data() + at + 2) return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::uint32_t> ParseMoment(std::string_view text, std::string* error) {
  MomentProblem problem = MomentProblem::kNone;
  const auto moment = ReadMoment(text, &problem);
  if (!moment && error != nullptr) switch (problem) {
      case MomentProblem::kNoSuchMonth:
        *error = "no such month";
        break;
      case MomentProblem::kNoSuchDay:
        *error = "no such day in that month";
        break;
      case MomentProblem::kNoSuchTime:
        *error = "no such time of day";
        break;
      case MomentProblem::kOddSecond:
        *error = "the schedule counts in steps of 2 seconds: use an even second";
        break;
      // ReadMoment gives a reason with every refusal, so kNone is listed only to complete the
      // switch.
      case MomentProblem::kNone:
      case MomentProblem::kForm:
        *error = "a moment is written DD.MM HH:MM:SS";
        break;
    }
  return moment;
}

std::optional<std::uint32_t> ReadMoment(std::string_view text, MomentProblem* problem) {
  const bool with_seconds = text.size() == 14;
  const auto fail = [&](MomentProblem why) -> std::optional<std::uint32_t> {
    if (problem != nullptr) *problem = why;
    return std::nullopt;
  };
  // The size is tested first: the fixed positions exist only in a text of 11 or 14 characters.
  if ((text.size() != 11 && !with_seconds) || text[2] != '.' || text[5] != ' ' || text[8] != ':' ||
      (with_seconds && text[11] != ':'))
    return fail(MomentProblem::kForm);
  const auto day = TwoDigits(text, 0), month = TwoDigits(text, 3), hour = TwoDigits(text, 6),
             minute = TwoDigits(text, 9);
  const auto second = with_seconds ? TwoDigits(text, 12) : std::optional<int>{0};
  if (!day || !month || !hour || !minute || !second) return fail(MomentProblem::kForm);
  if (*month < 1 || *month > 12) return fail(MomentProblem::kNoSuchMonth);
  // The month must already be known to be 1 to 12, since it indexes the table.
  if (*day < 1 || *day > kMonthDays[*month - 1]) return fail(MomentProblem::kNoSuchDay);
  if (*hour > 23 || *minute > 59 || *second > 59) return fail(MomentProblem::kNoSuchTime);
  if (*second % 2 != 0) return fail(MomentProblem::kOddSecond);
  // "01.03 00:00:10" has 0 + 31 + 29 = 60 whole days before it, giving 5184010.
  std::uint32_t days = static_cast<std::uint32_t>(*day - 1);
  for (int m = 0; m < *month - 1; ++m) days += static_cast<std::uint32_t>(kMonthDays[m]);
  return days * 86400u + static_cast<std::uint32_t>(*hour * 3600 + *minute * 60 + *second);
}

std::string MomentText(std::uint32_t seconds) {
  std::uint32_t days = seconds / 86400;
  const std::uint32_t in_day = seconds % 86400;
  int month = 0;
  // Stopping at index 11 keeps the lookup inside the table. For 5184010 the 60 days shrink to 29,
  // then 0, leaving month index 2: "01.03 00:00:10".
  while (month < 11 && days >= static_cast<std::uint32_t>(kMonthDays[month]))
    days -= static_cast<std::uint32_t>(kMonthDays[month++]);
  char text[32];
  std::snprintf(text, sizeof text, "%02u.%02d %02u:%02u:%02u", days + 1, month + 1, in_day / 3600,
                in_day / 60 % 60, in_day % 60);
  return text;
}

}  // namespace toran::exchange
