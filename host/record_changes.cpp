/*
 * Turns the difference between two states of an object's records into one line of log text.
 * TakeSnapshot copies the watched fields out of the records, so a caller can take one before a
 * call and one after it; DescribeChanges then compares the two copies field by field and appends
 * each difference through Add. The records themselves are only read, and the formatting helpers
 * keep no state between calls.
 */
#include "host/record_changes.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "device/catalogue.h"
#include "host_interface/date_time.h"

namespace toran::host {
namespace {

// The position is the parameter's index: ParamName and DescribeChanges both look names up by it,
// so the order must follow the catalogue's indices.
constexpr const char* kParamNames[device::kParamCount] = {
    "piTime",         "piFault",   "piMode",    "piOut1",    "piOut2",    "piOut3",
    "piInA",          "piInB",     "piInC",     "piMidA",    "piMidB",    "piMidC",
    "piOutA1",        "piOutA2",   "piOutB1",   "piOutB2",   "piOutC1",   "piOutC2",
    "piLinkFailures", "piSetMode", "piSetOut1", "piSetOut2", "piSetOut3", "piTamper"};

// Unlike ==, this finds a NaN equal to the same NaN, and 0.0 different from -0.0.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Fifteen digits show 0.1 as "0.1"; values that differ only beyond them count as changed yet print
// alike.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

std::string Hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(v));
  return text;
}

// 1.0 and 0.0 are tested before the date conversion because they are marks here, not moments.
std::string LastExchangeText(double v) {
  if (v == 1.0) return "repoll";
  if (v == 0.0) return "at once";
  return DateTimeText(v);
}

// The clock's value; -1, the host's "no value" before any reply, as the number.
std::string ClockValueText(double v) {
  return v == -1.0 ? Number(v) : DateTimeText(v);
}

void Add(std::string& out, const std::string& field, const std::string& from,
         const std::string& to) {
  if (!out.empty()) out += ", ";
  out += field + " " + from + " -> " + to;
}

}  // namespace

RecordSnapshot TakeSnapshot(const TObjectRec& record) {
  RecordSnapshot s;
  for (std::size_t i = 0; i < s.values.size(); ++i) {
    const TParamRec& p = Param(record, static_cast<int>(i));
    s.values[i] = p.Value;
    s.alarms[i] = p.Alarm;
  }
  s.last_exchange = Pack0(record).LastExchange;
  s.mode_color = record.ModeColor;
  s.output_color = record.OutputColor;
  s.exchange_enabled = record.ExchangeEnabled;
  return s;
}

const char* ParamName(int index) {
  return index >= 0 && index < device::kParamCount ? kParamNames[index] : "";
}

std::string DateTimeText(double v) {
  using namespace std::chrono;
  const auto t = FromDateTime(v);
  // A value without a calendar date still appears in the log, as its plain number.
  if (!t) return Number(v);
  // Rounds down, not towards zero, so the time of day left over is never negative, even before the
  // clock's epoch.
  const auto day = floor<days>(*t);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{*t - day};
  char text[48];
  std::snprintf(text, sizeof text, "%02u.%02u.%04d %02d:%02d:%02d.%03d",
                static_cast<unsigned>(date.day()), static_cast<unsigned>(date.month()),
                static_cast<int>(date.year()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()));
  return text;
}

std::string DescribeChanges(const RecordSnapshot& before, const RecordSnapshot& after) {
  std::string out;
  for (std::size_t i = 0; i < before.values.size(); ++i) {
    if (!SameBits(before.values[i], after.values[i])) {
      // Only piTime holds a date-time among the values; the others print as numbers, so a mode
      // going from 1 to 2 reads "piMode 1 -> 2".
      const auto text = i == device::piTime ? ClockValueText : Number;
      Add(out, kParamNames[i], text(before.values[i]), text(after.values[i]));
    }
    if (before.alarms[i] != after.alarms[i])
      Add(out, std::string(kParamNames[i]) + ".Alarm", std::to_string(before.alarms[i]),
          std::to_string(after.alarms[i]));
  }
  if (!SameBits(before.last_exchange, after.last_exchange))
    Add(out, "LastExchange", LastExchangeText(before.last_exchange),
        LastExchangeText(after.last_exchange));
  if (before.mode_color != after.mode_color)
    Add(out, "ModeColor", Hex(before.mode_color), Hex(after.mode_color));
  if (before.output_color != after.output_color)
    Add(out, "OutputColor", Hex(before.output_color), Hex(after.output_color));
  if (before.exchange_enabled != after.exchange_enabled)
    Add(out, "ExchangeEnabled", std::to_string(before.exchange_enabled),
        std::to_string(after.exchange_enabled));
  return out;
}

}  // namespace toran::host
