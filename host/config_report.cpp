#include "host/config_report.h"

#include <cstdio>

#include "host/exchange_log.h"
#include "host/host_texts.h"

namespace toran::host {
namespace {

constexpr const char* kModes[4] = {"autonomous", "coordinated", "dispatcher", "independent"};
// The checks in the order of their parameters, piInA to piOutC2.
constexpr const char* kChecks[12] = {"InA",   "InB",   "InC",   "MidA",  "MidB",  "MidC",
                                     "OutA1", "OutA2", "OutB1", "OutB2", "OutC1", "OutC2"};

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

std::string States(const std::array<bool, 3>& s) {
  return std::string{s[0] ? '1' : '0', ' ', s[1] ? '1' : '0', ' ', s[2] ? '1' : '0'};
}

}  // namespace

std::string SettingsText(const ObjectConfig& o, const std::string& schedule_shown) {
  std::string out =
      "[object]  # " + Say(HostText::kReportObjectLine, {std::to_string(o.line)}) + "\n";
  const auto put = [&](const std::string& key, const std::string& value) {
    out += key + " = " + value + "\n";
  };
  // A setting that holds nothing is shown as a comment, so that the text reads back the same.
  const auto none = [&](const std::string& key, HostText what) {
    out += "# " + key + ": " + Say(what) + "\n";
  };
  put("name", o.name);
  put("number", std::to_string(o.number));
  put("address", o.address);
  if (o.position)
    put("position", std::to_string((*o.position)[0]) + " " + std::to_string((*o.position)[1]));
  else
    none("position", HostText::kReportOnTheGrid);
  put("mode", o.mode >= 0 && o.mode < 4 ? kModes[o.mode] : std::to_string(o.mode));
  put("outputs", States(o.outputs));
  if (schedule_shown.empty())
    none("schedule", HostText::kReportNone);
  else
    put("schedule", schedule_shown);
  put("poll", Number(o.poll_seconds));
  put("failure_limit", Number(o.failure_limit));
  for (std::size_t i = 0; i < 12; ++i)
    put(std::string("check.") + kChecks[i], Number(o.check_settings[i]));
  put("tamper", Number(o.tamper_setting));
  put("command", o.command == -1.0 ? "none" : Number(o.command));
  put("link", o.link.Text());
  if (o.link.kind != LineKind::kEmulator) {
    put("reply_timeout", std::to_string(o.timing.reply_timeout_ms));
    put("gap_limit", std::to_string(o.timing.gap_limit_ms));
  }
  const cabinet::CabinetBehaviour& c = o.cabinet;
  put("cabinet.fault", std::to_string(c.fault_code));
  put("cabinet.tamper", c.tamper_open ? "open" : "closed");
  std::string failed;
  for (int bit = 0; bit < 12; ++bit)
    if ((c.failed_checks >> bit & 1) != 0)
      failed.append(failed.empty() ? "" : " ").append(cabinet::CheckName(bit));
  if (failed.empty())
    none("cabinet.fail_check", HostText::kReportNone);
  else
    put("cabinet.fail_check", failed);
  put("cabinet.link", c.link_lost ? "lost"
                      : c.answers_before_link_loss >= 0
                          ? "lost_after " + std::to_string(c.answers_before_link_loss)
                          : "ok");
  put("cabinet.repoll", std::to_string(c.repoll_replies));
  put("cabinet.garble", std::to_string(c.garbled_replies));
  if (c.own_outputs)
    put("cabinet.own_outputs", States(*c.own_outputs));
  else
    none("cabinet.own_outputs", HostText::kReportNone);
  put("cabinet.short", std::to_string(c.short_replies) + " " + std::to_string(c.short_length));
  put("cabinet.foreign", std::to_string(c.foreign_replies));
  put("cabinet.late", std::to_string(c.late_replies));
  if (!o.replay.empty()) {
    put("cabinet.replay", o.replay);
    out += "# " + Say(HostText::kReportReplayReplies, {std::to_string(c.script.size())}) + "\n";
  } else if (c.script.empty()) {
    none("cabinet.replies", HostText::kReportOwnReplies);
  } else {
    std::string frames;
    for (const cabinet::Frame& f : c.script)
      frames.append(frames.empty() ? "" : "; ").append(HexBytes(f));
    put(c.script_once ? "cabinet.replies_once" : "cabinet.replies", frames);
  }
  return out;
}

}  // namespace toran::host
