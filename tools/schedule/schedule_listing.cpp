#include "tools/schedule/schedule_listing.h"

#include <sstream>
#include <vector>

#include "exchange/device_year_moment.h"
#include "tools/schedule/year_from_noon.h"

namespace toran::schedule {
namespace {

constexpr const char* kNightsHeading =
    "# One line per night, from noon to noon (12:00 of the clock), under the date of its\n"
    "# evening. Each item is a change, its time and the states of outputs 1 2 3 from then on:\n"
    "#   on       the lights go on\n"
    "#   economy  outputs go off, none goes on\n"
    "#   back     outputs go back on, none goes off\n"
    "#   change   some outputs go off and others on\n"
    "#   off      every output goes off (no states follow)\n"
    "#   lit      still lit at 12:00:00 (a polar night): the night before goes on unbroken\n";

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
    if (AnyOn(outputs)) out_ << DateOf(0) << "  lit 12:00:00 " << States(outputs);
    lit_ = AnyOn(outputs), outputs_ = outputs;
  }

  void Add(const Change& c) {
    // Lights that stay on through a noon (a polar night) go on in a new line at that noon, so
    // that each line is one night from noon to noon.
    while (lit_ && c.second > NextNoon()) {
      ++night_;
      out_ << '\n' << DateOf(night_) << "  lit 12:00:00 " << States(outputs_);
    }
    if (!lit_ && AnyOn(c.outputs)) {
      // A night is named by its evening: lights that go on after midnight (near a polar day)
      // belong to the day before.
      night_ = NightOf(c.second);
      out_ << DateOf(night_) << "  on " << Time(c.second) << ' ' << States(c.outputs);
    } else if (lit_ && !AnyOn(c.outputs)) {
      out_ << "  off " << Time(c.second) << '\n';
    } else if (lit_ && c.outputs != outputs_) {
      const char* name = Within(c.outputs, outputs_)   ? "economy"
                         : Within(outputs_, c.outputs) ? "back"
                                                       : "change";
      out_ << "  " << name << ' ' << Time(c.second) << ' ' << States(c.outputs);
    }
    lit_ = AnyOn(c.outputs), outputs_ = c.outputs;
  }

  void Finish() {
    if (lit_) out_ << '\n';
  }

 private:
  static std::string DateOf(std::uint32_t night) {
    return exchange::MomentText(night * 86400).substr(0, 5);
  }
  std::uint64_t NextNoon() const { return (night_ + 1ull) * 86400 + kNoonSecond; }
  static std::string Time(std::uint64_t second) {
    return exchange::MomentText(static_cast<std::uint32_t>(second % exchange::kYearSeconds))
        .substr(6);
  }

  std::ostringstream& out_;
  bool lit_ = false;
  exchange::OutputStates outputs_{};
  std::uint32_t night_ = 0;
};

}  // namespace

std::string ScheduleCsv(const exchange::YearSchedule& schedule) {
  std::ostringstream out;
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
  out << kNightsHeading;
  NightLines nights(out);
  nights.Start(year.at_start);
  for (const Change& c : year.changes) nights.Add(c);
  nights.Finish();
  return out.str();
}

}  // namespace toran::schedule
