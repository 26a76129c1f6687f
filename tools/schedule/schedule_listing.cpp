#include "tools/schedule/schedule_listing.h"

#include <sstream>
#include <vector>

#include "exchange/device_year_moment.h"

namespace toran::tools {
namespace {

bool AnyOn(const OutputStates& s) {
  return s[0] || s[1] || s[2];
}

std::string States(const OutputStates& s) {
  return std::string{s[0] ? '1' : '0', ' ', s[1] ? '1' : '0', ' ', s[2] ? '1' : '0'};
}

// Whether every output on in a is on in b.
bool Within(const OutputStates& a, const OutputStates& b) {
  return (!a[0] || b[0]) && (!a[1] || b[1]) && (!a[2] || b[2]);
}

struct Change {
  std::uint64_t second;  // may run past the end of the year for the night across its turn
  OutputStates outputs;
};

class NightLines {
 public:
  explicit NightLines(std::ostringstream& out) : out_(out) {}

  void Add(const Change& c) {
    // Lights that stay on through a noon (a polar night) go on in a new line at that noon, so
    // that each line is one night from noon to noon.
    while (lit_ && c.second > NextNoon()) {
      ++night_day_;
      out_ << '\n' << DateOf(night_day_) << "  lit 12:00:00 " << States(outputs_);
    }
    if (!lit_ && AnyOn(c.outputs)) {
      // A night is named by its evening: lights that go on after midnight (near a polar day)
      // or at the year's first moment belong to the day before.
      night_day_ = (c.second + kYearSeconds - 43200) / 86400;
      out_ << DateOf(night_day_) << "  on " << Time(c.second) << ' ' << States(c.outputs);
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
  static std::string DateOf(std::uint64_t day) {
    return MomentText(static_cast<std::uint32_t>(day * 86400 % kYearSeconds)).substr(0, 5);
  }
  std::uint64_t NextNoon() const { return (night_day_ + 1) * 86400 + 43200 - kYearSeconds; }

  std::string Time(std::uint64_t second) const {
    const std::string text = MomentText(static_cast<std::uint32_t>(second % kYearSeconds));
    return (second + kYearSeconds) / 86400 <= night_day_ + 1 ? text.substr(6) : text;
  }

  std::ostringstream& out_;
  bool lit_ = false;
  OutputStates outputs_{};
  std::uint64_t night_day_ = 0;
};

}  // namespace

std::string ScheduleCsv(const YearSchedule& schedule) {
  std::ostringstream out;
  const auto line = [&](std::uint32_t start, const OutputStates& s) {
    out << MomentText(start * 2) << ',' << s[0] << ',' << s[1] << ',' << s[2] << '\n';
  };
  if (schedule.entries.empty() || schedule.entries.front().start != 0) line(0, schedule.before);
  for (const ScheduleEntry& e : schedule.entries) line(e.start, e.outputs);
  return out.str();
}

std::string ScheduleNights(const YearSchedule& schedule) {
  std::vector<Change> changes;
  for (const ScheduleEntry& e : schedule.entries) changes.push_back({2ull * e.start, e.outputs});
  const OutputStates at_end = changes.empty() ? schedule.before : changes.back().outputs;
  // A night lit at the end of the year goes on in the state before the first entry: the
  // entries up to its off moment are the next year's first hours of that night.
  std::size_t carried = 0;
  if (AnyOn(schedule.before) && AnyOn(at_end)) {
    while (carried < changes.size() && AnyOn(changes[carried].outputs)) ++carried;
    if (carried < changes.size()) ++carried;
    for (std::size_t i = 0; i < carried; ++i) {
      const Change next_year{changes[i].second + kYearSeconds, changes[i].outputs};
      changes.push_back(next_year);
    }
  }
  std::ostringstream out;
  out << "# one line per night: the date, on, economy (outputs off) and back on, off\n";
  NightLines nights(out);
  if (carried == 0) nights.Add({0, schedule.before});
  for (std::size_t i = carried; i < changes.size(); ++i) nights.Add(changes[i]);
  nights.Finish();
  return out.str();
}

}  // namespace toran::tools
