#pragma once
// Two more listings of a year schedule, to check it against a sunrise table by eye or by a
// program. Moments are local standard time in the device year.
//   csv:    a header row of column names, "moment,output1,output2,output3" (English: programs
//           read it), then one line per entry, "DD.MM HH:MM:SS,o1,o2,o3", led by the state at
//           01.01 00:00:00 (what applies before the first entry) unless an entry starts there;
//   nights: one line per night, from noon to noon under the date of its evening, from the night
//           of 01.01 to that of 31.12 (which ends in the year's first hours, as the device
//           year repeats): "DD.MM  on HH:MM:SS 1 1 1  economy 01:00:00 1 0 1  back 05:00:00
//           1 1 1  off 07:58:36", each change inside the night named "economy" when it only
//           switches outputs off, "back" when it only switches them on, "change" otherwise.
//           Lights on through a noon (a polar night) go on in a new line "DD.MM  lit 12:00:00
//           1 1 1"; lights on again in the same night go on in its line ("off 12:30:00  on
//           13:10:00 1 1 1"); a night without lights (a white night, a polar day, an exception) is a line
//           "DD.MM  unlit", so that every night of the 366 has its line. The listing starts with
//           a heading in the user's language that says so; the items stay English.
#include <string>

#include "exchange/year_schedule.h"

namespace toran::schedule {

std::string ScheduleCsv(const exchange::YearSchedule& schedule);
std::string ScheduleNights(const exchange::YearSchedule& schedule);

}  // namespace toran::schedule
