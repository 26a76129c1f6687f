#include "host/config_report.h"

#include "host/host_texts.h"

namespace toran::host {

std::string SettingsText(const ObjectConfig& o, const std::string& schedule_shown) {
  std::string out =
      "[object]  # " + Say(HostText::kReportObjectLine, {std::to_string(o.line)}) + "\n";
  for (const ReportedSetting& s : ObjectSettings(o, schedule_shown)) {
    // A setting that holds nothing is shown as a comment, so that the text reads back the same.
    if (s.none != HostText::kCount)
      out += "# " + s.key + ": " + Say(s.none) + "\n";
    else
      out += s.key + " = " + s.value + "\n";
    if (s.note != HostText::kCount) out += "# " + Say(s.note, {s.note_arg}) + "\n";
  }
  return out;
}

std::string PassedOverText(const std::vector<PassedSection>& passed) {
  std::string out;
  for (const PassedSection& p : passed)
    out += "# " +
           Say(HostText::kReportPassedOver, {"[" + p.name + "]", std::to_string(p.line), p.readers}) +
           "\n";
  return out;
}

}  // namespace toran::host
