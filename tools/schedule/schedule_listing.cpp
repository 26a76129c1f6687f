#include "tools/schedule/schedule_listing.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "exchange/device_year_moment.h"
#include "tools/schedule/schedule_texts.h"
#include "tools/schedule/year_from_noon.h"

namespace toran::schedule {
namespace {

// The CSV's column names: English, as programs read them.
constexpr const char* kCsvHeader = "moment,output1,output2,output3\n";

constexpr std::uint32_t kNights = 366;

bool AnyOn(const exchange::OutputStates& s) {
  return s[0] || s[1] || s[2];
}

std::string States(const exchange::OutputStates& s) {
  return std::string{s[0] ? '1' : '0', ' ', s[1] ? '1' : '0', ' ', s[2] ? '1' : '0'};
}

// Whether every output on in a is on in b.
bool Within(const exchange::OutputStates& a, const exchange::OutputStates& b) {
  return (!a[0] || b[0]) && (!a[1] || b[1]) && (!a[2] || b[2]);
}

using Change = YearFromNoon::Change;

// The lines of the nights, fed the changes of one turn of the year from noon.
class NightLines {
 public:
  explicit NightLines(std::ostringstream& out) : out_(out) {}

  // The year's turn begins at 01.01 12:00:00: lights on then have been on since before that
  // noon (the polar night of 31 December).
  void Start(const exchange::OutputStates& outputs) {
    if (AnyOn(outputs)) Begin(0), out_ << "  lit 12:00:00 " << States(outputs);
    lit_ = AnyOn(outputs), outputs_ = outputs;
  }

  void Add(const Change& c) {
    // Lights that stay on through a noon (a polar night) go on in a new line at that noon, so
    // that each line is one night from noon to noon.
    while (lit_ && c.second > NextNoon()) {
      Begin(night_ + 1);
      out_ << "  lit 12:00:00 " << States(outputs_);
    }
    if (!lit_ && AnyOn(c.outputs)) {
      // A night is named by its evening: lights that go on after midnight (near a polar day)
      // belong to the day before. Lights on again in the same night go on in its line.
      if (const std::uint32_t night = NightOf(c.second); !open_ || night != night_) Begin(night);
      out_ << "  on " << Time(c.second) << ' ' << States(c.outputs);
    } else if (lit_ && !AnyOn(c.outputs)) {
      out_ << "  off " << Time(c.second);
    } else if (lit_ && c.outputs != outputs_) {
      const char* name = Within(c.outputs, outputs_)   ? "economy"
                         : Within(outputs_, c.outputs) ? "back"
                                                       : "change";
      out_ << "  " << name << ' ' << Time(c.second) << ' ' << States(c.outputs);
    }
    lit_ = AnyOn(c.outputs), outputs_ = c.outputs;
  }

  void Finish() { Begin(kNights); }

 private:
  static std::string DateOf(std::uint32_t night) {
    return exchange::MomentText(night * 86400).substr(0, 5);
  }
  std::uint64_t NextNoon() const { return (night_ + 1ull) * 86400 + kNoonSecond; }
  static std::string Time(std::uint64_t second) {
    return exchange::MomentText(static_cast<std::uint32_t>(second % exchange::kYearSeconds))
        .substr(6);
  }

  // Ends the open line, gives each night before `night` that has none its line "unlit" (no
  // lights that night), and opens the line of `night` (none at kNights, the end).
  void Begin(std::uint32_t night) {
    if (open_) out_ << '\n';
    for (; lines_ < night; ++lines_) out_ << DateOf(lines_) << "  unlit\n";
    open_ = night < kNights;
    if (!open_) return;
    out_ << DateOf(night);
    night_ = night, lines_ = night + 1;
  }

  std::ostringstream& out_;
  bool lit_ = false;
  bool open_ = false;  // the line of night_ is written up to its last item
  exchange::OutputStates outputs_{};
  std::uint32_t night_ = 0;
  std::uint32_t lines_ = 0;  // the nights that have their line
};

}  // namespace

std::string ScheduleCsv(const exchange::YearSchedule& schedule) {
  std::ostringstream out;
  out << kCsvHeader;
  const auto line = [&](std::uint32_t start, const exchange::OutputStates& s) {
    out << exchange::MomentText(start * 2) << ',' << s[0] << ',' << s[1] << ',' << s[2] << '\n';
  };
  if (schedule.entries.empty() || schedule.entries.front().start != 0) line(0, schedule.before);
  for (const exchange::ScheduleEntry& e : schedule.entries) line(e.start, e.outputs);
  return out.str();
}

std::string ScheduleNights(const exchange::YearSchedule& schedule) {
  const YearFromNoon year = FromNoon(schedule);
  std::ostringstream out;
  out << Say(ScheduleText::kNightsHeading);
  NightLines nights(out);
  nights.Start(year.at_start);
  for (const Change& c : year.changes) nights.Add(c);
  nights.Finish();
  return out.str();
}

}  // namespace toran::schedule
