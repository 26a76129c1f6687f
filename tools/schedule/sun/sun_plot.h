#pragma once
// What the picture of a schedule made from the sun shows beside the schedule: the rules' dusk
// and dawn of every night (the sun's crossings of their altitudes, moved by their offsets), the
// economy windows and the exception nights, and a line that says where and which year.
#include <string>

#include "tools/schedule/schedule_plot.h"
#include "tools/schedule/sun/sun_rules.h"

namespace toran::schedule::sun {

PlotSun SunOfPlot(const SunRules& rules, int year);

// "place 55.75 37.62, utc_offset +3, the sun of 2027": the rules' own words.
std::string SunPlotSubtitle(const SunRules& rules, int year);

}  // namespace toran::schedule::sun
