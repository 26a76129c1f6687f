#pragma once
// The rules from which the schedule tool writes a cabinet's year from the sun: the place, the
// cabinet's clock, what dusk and dawn are, the outputs at night, night economy windows and
// exceptions for given nights.
//
// Text form, one rule a line; "#" starts a comment; blank lines are ignored:
//   place 55.75 37.62            latitude and longitude, decimal degrees, north and east positive
//   utc_offset +3                the cabinet clock's local standard time: hours or hours:minutes
//   year 2027                    the year whose sun is computed (default: the coming one)
//   dusk sunset +10              sunset, civil, or altitude DEGREES; an offset in minutes
//   dawn sunrise -15             sunrise, civil, or altitude DEGREES; an offset in minutes
//   night 1 1 1                  outputs 1 2 3 from dusk to dawn (default all on)
//   economy 01:00 05:00 1 0 1    while lit between these clock times: these outputs
//   except 31.12 night 1 1 1     the night that begins on that date: these outputs all night
//   except 01.05-03.05 off       the nights that begin on these dates: no lights
// The day is always off. Clock times and dates are local standard time in the device year (a
// 29 February in every year); a window may cross midnight, and may carry seconds (01:00:30).
#include <optional>
#include <string_view>
#include <vector>

#include "tools/schedule/schedule_text.h"

namespace toran::schedule::sun {

// Dusk or dawn: the sun's centre at an altitude, moved by an offset.
struct SunMoment {
  double altitude = -0.833;  // degrees; sunset and sunrise put the upper limb on the horizon
  int offset_minutes = 0;    // later when positive
  int line = 0;              // the rule's line, 0 when it took its default
};

struct EconomyWindow {
  std::uint32_t from = 0, to = 0;  // seconds of the day; to < from crosses midnight
  exchange::OutputStates outputs{};
};

struct NightException {
  std::uint32_t first_day = 0, last_day = 0;  // days of the device year, 0 is 1 January
  bool lit = false;                           // false: no lights that night
  exchange::OutputStates outputs{};           // when lit, from dusk to dawn
};

struct SunRules {
  double latitude = 0, longitude = 0;
  int utc_offset_minutes = 0;
  std::optional<int> year;  // nothing: the coming calendar year
  SunMoment dusk, dawn;
  exchange::OutputStates night{true, true, true};
  std::vector<EconomyWindow> economy;      // a later window wins where two overlap
  std::vector<NightException> exceptions;  // a later exception wins where two overlap
};

struct ParsedSunRules {
  std::optional<SunRules> rules;  // only when there are no errors
  std::vector<LineError> errors;
};

ParsedSunRules ParseSunRules(std::string_view text);

}  // namespace toran::schedule::sun
