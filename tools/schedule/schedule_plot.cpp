/*
 * Turns a year schedule into the text of one SVG picture. The schedule is first unrolled into
 * changes counted from the noon of 01.01. Each of the three panels then walks those same changes
 * for its own output and draws its lit time as one path. Night numbers become x and seconds since
 * the night's noon become y through two small functions shared by bars, curves and grid, so these
 * stay aligned. SVG paints in the order of the text, so the order of the writes decides what
 * covers what. Dusk and dawn curves, economy lines, exception marks and the legend appear only
 * when sun data is passed.
 */
#include "tools/schedule/schedule_plot.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string_view>

#include "exchange/device_year_moment.h"
#include "tools/schedule/schedule_texts.h"
#include "tools/schedule/year_from_noon.h"

namespace toran::schedule {
namespace {

constexpr int kNights = 366;
constexpr int kPlotWidth = kNights * kNightWidth;
// 64 + 366 * 3 + 24 = 1186 units across; the 24 is the right margin.
constexpr int kWidth = kPlotLeft + kPlotWidth + 24;
constexpr int kPlotBottom = PlotPanelTop(3) + kPanelHeight;
// The third panel ends at 632 + 240 = 872, so the height is 948. The 76 units below it hold three
// rows of text: dates at +20, the legend at +40 and the caption at +64. The legend and caption are
// placed up from kHeight, the dates down from kPlotBottom, so a change of 76 moves them apart.
constexpr int kHeight = kPlotBottom + 76;

// The picture's words are the user's language's (schedule_texts.h), one language a picture.

constexpr const char* kOutputColours[3] = {"#1565c0", "#ef6c00", "#2e7d32"};
constexpr const char* kExceptionColour = "#8e24aa";
constexpr const char* kGridColour = "#e2e2e2";

// A coordinate in tenths, as SVG reads it: "12", "12.5".
std::string Number(double v) {
  // The sign is written apart from the digits because -5 / 10 is 0 and would lose it: -0.5 gives
  // "-0.5". A value that rounds to zero tenths, such as -0.04, gives "0" with no sign.
  const long long tenths = std::llround(v * 10), size = std::llabs(tenths);
  std::string text = tenths < 0 ? "-" : "";
  text += std::to_string(size / 10);
  if (size % 10 != 0) text.append(".").append(std::to_string(size % 10));
  return text;
}

// Whether a night's evening is the first of a month.
bool FirstOfMonth(int night) {
  return exchange::MomentText(static_cast<std::uint32_t>(night) * 86400).starts_with("01.");
}

// The letters of a UTF-8 text, for its width: a Cyrillic letter is two bytes.
std::size_t Letters(std::string_view text) {
  // Continuation bytes in UTF-8 have the form 10xxxxxx; counting the others counts code points.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Works byte by byte, which is sound for UTF-8: the bytes of a multibyte letter are all 0x80 or
// above and can't equal one of the four marks.
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

int NightX(int night) {
  return kPlotLeft + night * kNightWidth;
}

// The height in a panel of a second of its night counted from the noon that begins it.
double NightY(int output, double second_of_night) {
  // SVG's y grows downwards, so later hours get a smaller y. For output 1, second 0 is at 312,
  // midnight (43200) at 192 and the closing noon (86400) at 72.
  return PlotPanelTop(output) + kPanelHeight - second_of_night * kPanelHeight / 86400.0;
}

// "01:00", or "01:00:30" with seconds.
std::string ClockText(std::uint32_t second_of_day) {
  const std::string text = exchange::MomentText(second_of_day % 86400).substr(6);
  return second_of_day % 60 == 0 ? text.substr(0, 5) : text;
}

// The lit time of one output as rectangles of its panel, one per night and stretch.
std::string LitPath(const YearFromNoon& year, int output) {
  std::ostringstream d;
  // Cuts a lit stretch at each noon it crosses, one rectangle per night. On output 1, 01.01 18:00
  // to 02.01 07:00 is 64800 to 111600: it lies in night 0, from 21600 to 68400 seconds after noon,
  // and gives "M64 252h3V122h-3z".
  const auto span = [&](std::uint64_t from, std::uint64_t to) {
    while (from < to) {
      const std::uint32_t night = NightOf(from);
      const std::uint64_t night_end = (night + 1ull) * 86400 + kNoonSecond;
      const std::uint64_t end = std::min(to, night_end);
      const double bottom = NightY(output, SecondOfNight(from));
      // Subtracts the night's own first noon, so that a stretch reaching the closing noon gets
      // 86400, the top edge, and not 0, the bottom edge.
      const double top = NightY(output, static_cast<double>(end - (night_end - 86400)));
      d << 'M' << Number(NightX(static_cast<int>(night))) << ' ' << Number(bottom) << 'h'
        << kNightWidth << 'V' << Number(top) << 'h' << -kNightWidth << 'z';
      from = end;
    }
  };
  const auto k = static_cast<std::size_t>(output - 1);
  bool on = year.at_start[k];
  // An output already on at the start is drawn from this noon; the turn ends at the same noon a
  // year later, so the hours before it on 01.01 belong to the last column.
  std::uint64_t since = kNoonSecond;
  for (const YearFromNoon::Change& c : year.changes) {
    // A change may concern the other outputs only; it must not end this output's stretch.
    if (c.outputs[k] == on) continue;
    if (on) span(since, c.second);
    since = c.second, on = !on;
  }
  // No change closes a stretch still lit at the end of the turn, so it is closed here at the noon
  // that ends night 365.
  if (on) span(since, exchange::kYearSeconds + std::uint64_t{kNoonSecond});
  return d.str();
}

// A curve through one moment per night, broken where a night has none or where it falls
// outside the night's column (the sun near a polar day).
std::string CurvePolylines(const std::vector<std::optional<double>>& moments, int output,
                           const char* dash) {
  std::ostringstream out;
  std::string points;
  const auto flush = [&] {
    // Spaces stand only between points, so a space means a second point.
    if (points.find(' ') != std::string::npos)  // two points at least
      out << "<polyline fill=\"none\" stroke=\"#000\" stroke-width=\"1.2\"" << dash << " points=\""
          << points << "\"/>\n";
    // Cleared even when a lone point was not drawn, or it would be joined to the next run across
    // the gap.
    points.clear();
  };
  for (int night = 0; night < kNights && night < static_cast<int>(moments.size()); ++night) {
    const std::optional<double>& moment = moments[static_cast<std::size_t>(night)];
    // A missing moment becomes -1, which the range check below treats as a break, like a moment
    // outside the night.
    const double second = moment ? *moment - (night * 86400.0 + kNoonSecond) : -1;
    if (!std::isfinite(second) || second < 0 || second > 86400) {
      flush();
      continue;
    }
    if (!points.empty()) points += ' ';
    points.append(Number(NightX(night) + kNightWidth / 2.0))
        .append(",")
        .append(Number(NightY(output, second)));
  }
  flush();
  return out.str();
}

void Panel(std::ostringstream& out, const YearFromNoon& year, int output, const PlotSun* sun) {
  const int top = PlotPanelTop(output);
  const int bottom = top + kPanelHeight;
  out << "<g>\n<text x=\"" << kPlotLeft << "\" y=\"" << top - 8 << "\" font-weight=\"bold\" fill=\""
      << kOutputColours[output - 1] << "\">" << Escaped(Say(ScheduleText::kPlotOutput)) << ' '
      << output << "</text>\n";
  out << "<rect x=\"" << kPlotLeft << "\" y=\"" << top << "\" width=\"" << kPlotWidth
      << "\" height=\"" << kPanelHeight << "\" fill=\"#fff\"/>\n";
  // The grid: every three hours, midnight darker; the first of every month.
  for (int hour = 3; hour < 24; hour += 3)
    out << "<line x1=\"" << kPlotLeft << "\" x2=\"" << kPlotLeft + kPlotWidth << "\" y1=\""
        << Number(NightY(output, hour * 3600.0)) << "\" y2=\""
        << Number(NightY(output, hour * 3600.0)) << "\" stroke=\""
        << (hour == 12 ? "#bdbdbd" : kGridColour) << "\"/>\n";
  for (int night = 0; night < kNights; ++night)
    if (FirstOfMonth(night))
      out << "<line x1=\"" << NightX(night) << "\" x2=\"" << NightX(night) << "\" y1=\"" << top
          << "\" y2=\"" << bottom << "\" stroke=\"" << kGridColour << "\"/>\n";
  out << "<path fill=\"" << kOutputColours[output - 1] << "\" shape-rendering=\"crispEdges\" d=\""
      << LitPath(year, output) << "\"/>\n";
  if (sun != nullptr) {
    for (const auto& [from, to] : sun->economy)
      for (const std::uint32_t second : {from, to}) {
        // Clock time to seconds after noon: 01:00 gives (3600 + 86400 - 43200) % 86400 = 46800, 13
        // hours up. Adding the day first keeps times before noon from going below zero.
        const double y = NightY(output, (second + 86400 - kNoonSecond) % 86400);
        out << "<line x1=\"" << kPlotLeft << "\" x2=\"" << kPlotLeft + kPlotWidth << "\" y1=\""
            << Number(y) << "\" y2=\"" << Number(y)
            << "\" stroke=\"#424242\" stroke-dasharray=\"6 4\"/>\n";
      }
    out << CurvePolylines(sun->dusk, output, "");
    out << CurvePolylines(sun->dawn, output, " stroke-dasharray=\"3 2\"");
    for (const auto& [first, last] : sun->exceptions) {
      // Checked before the unsigned subtraction below, which would wrap round if first were past
      // the clipped last night. A range of 364 to 400 is cut to two nights, 6 units wide.
      if (first > last || first >= static_cast<std::uint32_t>(kNights)) continue;
      const std::uint32_t nights = std::min<std::uint32_t>(last, kNights - 1) - first + 1;
      out << "<rect x=\"" << NightX(static_cast<int>(first)) << "\" y=\"" << bottom + 2
          << "\" width=\"" << nights * kNightWidth << "\" height=\"5\" fill=\"" << kExceptionColour
          << "\"/>\n";
    }
  }
  // The frame comes after the lit path and curves so that they don't cover it.
  out << "<rect x=\"" << kPlotLeft << "\" y=\"" << top << "\" width=\"" << kPlotWidth
      << "\" height=\"" << kPanelHeight << "\" fill=\"none\" stroke=\"#757575\"/>\n";
  // The hours: noon at both edges, midnight in the middle.
  for (std::uint32_t hour = 0; hour <= 24; hour += 6)
    out << "<text x=\"" << kPlotLeft - 6 << "\" y=\"" << Number(NightY(output, hour * 3600.0) + 4)
        << "\" text-anchor=\"end\">" << ClockText((hour * 3600 + kNoonSecond) % 86400)
        << "</text>\n";
  out << "</g>\n";
}

void Legend(std::ostringstream& out, const PlotSun& sun) {
  const int y = kHeight - 36;
  double x = kPlotLeft;
  const auto item = [&](const std::string& mark, const std::string& text) {
    out << mark << "<text x=\"" << Number(x + 28) << "\" y=\"" << y + 4 << "\">" << Escaped(text)
        << "</text>\n";
    // SVG text has no width known here, so 7 units a letter is an estimate. Letters are counted
    // before escaping, as "&amp;" shows as one.
    x += 28 + 7.0 * static_cast<double>(Letters(text)) + 24;
  };
  // Reads the current x, so each mark must be built just before its own item call, which then
  // moves x on.
  const auto line = [&](const char* colour, const char* dash) {
    return "<line x1=\"" + Number(x) + "\" x2=\"" + Number(x + 22) + "\" y1=\"" +
           std::to_string(y) + "\" y2=\"" + std::to_string(y) + "\" stroke=\"" + colour +
           "\" stroke-width=\"1.2\"" + dash + "/>\n";
  };
  item(line("#000", ""), Say(ScheduleText::kPlotDusk));
  item(line("#000", " stroke-dasharray=\"3 2\""), Say(ScheduleText::kPlotDawn));
  if (!sun.economy.empty()) {
    std::string windows = Say(ScheduleText::kPlotEconomy);
    for (std::size_t i = 0; i < sun.economy.size(); ++i)
      windows += (i == 0 ? " " : ", ") + ClockText(sun.economy[i].first) + "-" +
                 ClockText(sun.economy[i].second);
    item(line("#424242", " stroke-dasharray=\"6 4\""), windows);
  }
  if (!sun.exceptions.empty())
    item("<rect x=\"" + Number(x) + "\" y=\"" + std::to_string(y - 2) +
             "\" width=\"22\" height=\"5\" fill=\"" + kExceptionColour + "\"/>\n",
         Say(ScheduleText::kPlotExceptions));
}

}  // namespace

std::string SchedulePlotSvg(const exchange::YearSchedule& schedule, const PlotLabels& labels,
                            const PlotSun* sun) {
  // Unrolled once and shared by the three panels.
  const YearFromNoon year = FromNoon(schedule);
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << kWidth
      << "\" height=\"" << kHeight << "\" viewBox=\"0 0 " << kWidth << ' ' << kHeight
      << "\" font-family=\"sans-serif\" font-size=\"12\" fill=\"#212121\">\n"
      << "<title>" << Escaped(labels.title) << "</title>\n"
      << "<rect width=\"" << kWidth << "\" height=\"" << kHeight << "\" fill=\"#fff\"/>\n"
      << "<text x=\"" << kPlotLeft << "\" y=\"24\" font-size=\"16\" font-weight=\"bold\">"
      << Escaped(labels.title) << "</text>\n";
  if (!labels.subtitle.empty())
    out << "<text x=\"" << kPlotLeft << "\" y=\"44\">" << Escaped(labels.subtitle) << "</text>\n";
  for (int output = 1; output <= 3; ++output) Panel(out, year, output, sun);
  // The dates: the first of every month under the last panel.
  for (int night = 0; night < kNights; ++night)
    if (FirstOfMonth(night))
      out << "<text x=\"" << NightX(night) << "\" y=\"" << kPlotBottom + 20 << "\">"
          << exchange::MomentText(static_cast<std::uint32_t>(night) * 86400).substr(0, 5)
          << "</text>\n";
  if (sun != nullptr) Legend(out, *sun);
  out << "<text x=\"" << kPlotLeft << "\" y=\"" << kHeight - 12 << "\" font-size=\"11\">"
      << Escaped(Say(ScheduleText::kPlotCaption)) << "</text>\n"
      << "</svg>\n";
  return out.str();
}

}  // namespace toran::schedule
