#pragma once
// What an export or the control window concluded, in the host's terms: the fields of an
// object's records that the plug-in writes, taken before and after a call, and the fields that
// changed, "piOut1 0 -> 1". Platform-neutral: it reads the records only.
#include <array>
#include <cstdint>
#include <string>

#include "host_interface/host_records.h"

namespace toran::host {

// Every field of the records that the plug-in writes.
struct RecordSnapshot {
  std::array<double, 24> values{};  // pack 0's parameters, piTime to piTamper
  std::array<std::uint8_t, 24> alarms{};
  double last_exchange = 0;  // TPackRec.LastExchange
  std::uint32_t mode_color = 0, output_color = 0;
  std::uint8_t exchange_enabled = 0;
  bool operator==(const RecordSnapshot&) const = default;
};

RecordSnapshot TakeSnapshot(const TObjectRec& record);

// "piTime" ... "piTamper"; empty outside 0 to 23.
const char* ParamName(int index);

// A host's date-time as local date and time to the millisecond, "23.12.2026 12:00:01.250";
// the number itself when no calendar date belongs to it.
std::string DateTimeText(double date_time);

// The changed fields in the order of the records, ", " between them; empty when nothing
// changed. Date-times as DateTimeText (piTime's -1, no value yet, as the number), LastExchange 1.0
// as "repoll" and 0.0 as "at once", colours as hex, Alarms as "piFault.Alarm 0 -> 1"; a value
// written again unchanged is no change (compared bit for bit, so a NaN written over a NaN is none
// either).
std::string DescribeChanges(const RecordSnapshot& before, const RecordSnapshot& after);

}  // namespace toran::host
