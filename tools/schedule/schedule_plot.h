#pragma once
// The year of a schedule as one picture, as lighting engineers draw it: the nights of the device
// year across (366 columns, the night of 01.01 first), the hours up from noon through midnight
// to the next noon, so that each night is one unbroken band; one panel per output, its lit time
// shaded in its own colour. A schedule made from the sun adds the dusk and dawn curves, its
// economy windows (dashed lines at their clock times) and its exception nights (marks under
// each panel). The picture is SVG 1.1 text, which any browser shows.
//
// The layout, in the picture's units (its pixels when shown at 1:1):
//   the column of night d spans x from kPlotLeft + d * kNightWidth, kNightWidth wide;
//   the panel of output k (1 to 3) spans y from PlotPanelTop(k) down kPanelHeight: its bottom
//   edge is the noon that begins the night, its top edge the noon that ends it, midnight in the
//   middle, kPanelHeight / 24 per hour.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exchange/year_schedule.h"

namespace toran::schedule {

inline constexpr int kPlotLeft = 64, kNightWidth = 3, kPanelHeight = 240;
inline constexpr int PlotPanelTop(int output) {
  return 72 + (output - 1) * (kPanelHeight + 40);
}

// What a schedule from the sun was made of.
struct PlotSun {
  // Per night (0 to 365): the dusk of its evening and the dawn of its morning, as seconds of the
  // device year (the dawn of night 365 beyond the year's end); nothing on a night whose evening
  // or morning has no such moment (polar day or night).
  std::vector<std::optional<double>> dusk, dawn;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> economy;     // from, to: seconds of the day
  std::vector<std::pair<std::uint32_t, std::uint32_t>> exceptions;  // first and last night
};

struct PlotLabels {
  std::string title;     // UTF-8, such as the file's name
  std::string subtitle;  // may be empty
};

std::string SchedulePlotSvg(const exchange::YearSchedule& schedule, const PlotLabels& labels,
                            const PlotSun* sun = nullptr);

}  // namespace toran::schedule
