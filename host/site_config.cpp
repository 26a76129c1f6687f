#include "host/site_config.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "host/frame_decode.h"
#include "host/host_texts.h"
#include "host/text_file_check.h"
#include "host/text_words.h"

namespace toran::host {
namespace {

// The twelve checks in the order of their parameters, piInA to piOutC2.
constexpr std::string_view kChecks[12] = {"InA",   "InB",   "InC",   "MidA",  "MidB",  "MidC",
                                          "OutA1", "OutA2", "OutB1", "OutB2", "OutC1", "OutC2"};

std::optional<long long> Integer(std::string_view s) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> Number(std::string_view s) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::array<bool, 3>> ThreeStates(std::string_view s) {
  const auto words = Words(s);
  if (words.size() != 3) return std::nullopt;
  std::array<bool, 3> out{};
  for (int i = 0; i < 3; ++i) {
    if (words[i] != "0" && words[i] != "1") return std::nullopt;
    out[i] = words[i] == "1";
  }
  return out;
}

std::optional<int> Mode(std::string_view s) {
  constexpr std::string_view kModes[4] = {"autonomous", "coordinated", "dispatcher", "independent"};
  for (int m = 0; m < 4; ++m)
    if (s == kModes[m] || s == std::string(1, static_cast<char>('0' + m))) return m;
  return std::nullopt;
}

// Characters of UTF-8 text: each Windows-1251 character is one of them.
std::size_t Characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

class Parser {
 public:
  explicit Parser(std::string_view file) : file_(file) {}

  void Line(int number, std::string_view raw) {
    line_ = number;
    const std::string_view line = Trim(raw.substr(0, raw.find('#')));
    if (line.empty()) return;
    if (line.front() == '[') {
      if (line != "[object]") return Error(Say(HostText::kUnknownSection, {line}));
      objects_.emplace_back();
      objects_.back().line = number;
      given_.emplace_back();
      return;
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return Error(Say(HostText::kMalformedLine, {line}));
    const std::string key(Trim(line.substr(0, equals)));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key.empty()) return Error(Say(HostText::kNoKeyBeforeEquals));
    if (objects_.empty()) return Error(Say(HostText::kKeyBeforeFirstObject, {key}));
    if (!given_.back().insert(key).second) return Error(Say(HostText::kKeyGivenTwice, {key}));
    Set(objects_.back(), key, value);
  }

  ParsedConfig Finish() {
    std::map<int, int> number_lines;  // number -> the line where it was first given
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      for (const char* required : {"name", "number", "address"})
        if (given_[i].count(required) == 0)
          errors_.push_back(
              {std::string(file_), objects_[i].line, Say(HostText::kObjectLacksKey, {required})});
      const ObjectConfig& o = objects_[i];
      if (o.number_line == 0) continue;
      const auto [first, added] = number_lines.try_emplace(o.number, o.number_line);
      if (!added)
        errors_.push_back({std::string(file_), o.number_line,
                           Say(HostText::kNumberTaken,
                               {std::to_string(o.number), std::to_string(first->second)})});
    }
    CheckSharedLines();
    if (objects_.empty() && errors_.empty())
      errors_.push_back({std::string(file_), 0, Say(HostText::kNoObject)});
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const ConfigError& a, const ConfigError& b) { return a.line < b.line; });
    ParsedConfig out;
    out.errors = std::move(errors_);
    out.read = objects_;
    if (out.errors.empty()) out.objects = std::move(objects_);
    return out;
  }

 private:
  void Error(std::string message) {
    errors_.push_back({std::string(file_), line_, std::move(message)});
  }
  // Objects on one port must agree on its baud rate and format, and two cabinets on one real
  // line cannot have one address: both would answer. Each object is held against the first
  // earlier one on its line that it clashes with, found in a table of each line's addresses and
  // settings: a site of many lines is read in a time that grows with its objects, not their
  // square.
  void CheckSharedLines() {
    struct SharedLine {
      std::map<std::string, std::size_t> addresses;  // address -> the first object with it
      std::vector<std::size_t> settings;  // the first object of each baud rate and format seen
    };
    std::map<std::string, SharedLine> lines;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      const LineConfig& a = objects_[i].link;
      if (a.kind == LineKind::kEmulator) continue;
      const std::string name = a.Name();
      SharedLine& line = lines[name];
      const auto same_address = line.addresses.find(objects_[i].address);
      std::optional<std::size_t> disagrees;
      bool settings_seen = false;
      if (a.kind == LineKind::kSerial)
        for (const std::size_t j : line.settings) {
          if (a.SameSettings(objects_[j].link))
            settings_seen = true;
          else if (!disagrees || j < *disagrees)
            disagrees = j;
        }
      if (same_address != line.addresses.end() &&
          (!disagrees || same_address->second <= *disagrees)) {
        const std::size_t j = same_address->second;
        errors_.push_back({std::string(file_), objects_[i].link_line,
                           Say(HostText::kAddressTaken,
                               {objects_[i].address, std::to_string(objects_[j].line), name})});
      } else if (disagrees) {
        const std::size_t j = *disagrees;
        errors_.push_back({std::string(file_), objects_[i].link_line,
                           Say(HostText::kPortSettingsDisagree,
                               {std::to_string(objects_[j].link_line), a.Text(),
                                objects_[j].link.Text()})});
      }
      line.addresses.try_emplace(objects_[i].address, i);
      if (a.kind == LineKind::kSerial && !settings_seen) line.settings.push_back(i);
    }
  }
  void Bad(const std::string& key, std::string_view value, std::string_view expected) {
    Error(Say(HostText::kBadValue, {value, key, expected}));
  }
  void Bad(const std::string& key, std::string_view value, HostText expected) {
    Bad(key, value, Say(expected));
  }

  void Set(ObjectConfig& o, const std::string& key, std::string_view value) {
    if (key == "name") {
      if (Characters(value) > kMaxNameLength)
        return Error(Say(HostText::kNameTooLong,
                         {std::to_string(Characters(value)), std::to_string(kMaxNameLength)}));
      o.name = value;
      o.name_line = line_;
    } else if (key == "number") {
      const auto n = Integer(value);
      if (!n || *n < -32768 || *n > 32767) return Bad(key, value, HostText::kExpectNumberOfObject);
      o.number = static_cast<std::int16_t>(*n);
      o.number_line = line_;
    } else if (key == "address") {
      if (value.size() > kMaxAddressLength)
        return Error(Say(HostText::kAddressTooLong,
                         {std::to_string(value.size()), std::to_string(kMaxAddressLength)}));
      o.address = value;
    } else if (key == "position") {
      const auto w = Words(value);
      const auto x = w.size() == 2 ? Integer(w[0]) : std::nullopt;
      const auto y = w.size() == 2 ? Integer(w[1]) : std::nullopt;
      if (!x || !y || *x < 0 || *y < 0 || *x > 4000 || *y > 4000)
        return Bad(key, value, HostText::kExpectPosition);
      o.position = std::array<int, 2>{static_cast<int>(*x), static_cast<int>(*y)};
    } else if (key == "mode") {
      const auto m = Mode(value);
      if (!m) return Bad(key, value, HostText::kExpectMode);
      o.mode = *m;
    } else if (key == "outputs") {
      const auto s = ThreeStates(value);
      if (!s) return Bad(key, value, HostText::kExpectThreeStates);
      o.outputs = *s;
    } else if (key == "schedule") {
      o.schedule = value;
      o.schedule_line = line_;
    } else if (key == "poll") {
      const auto v = Number(value);
      if (!v || *v <= 0) return Bad(key, value, HostText::kExpectSeconds);
      o.poll_seconds = *v;
    } else if (key == "failure_limit") {
      const auto v = Number(value);
      if (!v) return Bad(key, value, HostText::kExpectNumber);
      o.failure_limit = *v;
    } else if (key == "checks") {
      const auto v = Number(value);
      if (!v) return Bad(key, value, HostText::kExpectCheckMode);
      o.check_settings.fill(*v);
    } else if (key.starts_with("check.")) {
      const std::string_view which = std::string_view(key).substr(6);
      int index = -1;
      for (int i = 0; i < 12; ++i)
        if (kChecks[i] == which) index = i;
      if (index < 0) return Error(Say(HostText::kUnknownCheck, {which}));
      const auto v = Number(value);
      if (!v) return Bad(key, value, HostText::kExpectCheckMode);
      o.check_settings[index] = *v;
    } else if (key == "tamper") {
      const auto v = Number(value);
      if (!v) return Bad(key, value, HostText::kExpectTamperMode);
      o.tamper_setting = *v;
    } else if (key == "command") {
      if (value == "none") return void(o.command = -1.0);
      const auto v = Number(value);
      if (!v) return Bad(key, value, HostText::kExpectNumberOrNone);
      o.command = *v;
    } else if (key == "cabinet.fault") {
      const auto n = Integer(value);
      if (!n || *n < 0 || *n > 65535) return Bad(key, value, HostText::kExpectFaultCode);
      o.cabinet.fault_code = static_cast<std::uint16_t>(*n);
    } else if (key == "cabinet.tamper") {
      if (value != "open" && value != "closed")
        return Bad(key, value, HostText::kExpectOpenOrClosed);
      o.cabinet.tamper_open = value == "open";
    } else if (key == "cabinet.fail_check") {
      for (const std::string_view name : Words(value)) {
        const auto bit = cabinet::CheckBitByName(name);
        if (!bit) return Error(Say(HostText::kUnknownCheck, {name}));
        o.cabinet.failed_checks = static_cast<std::uint16_t>(o.cabinet.failed_checks | *bit);
      }
    } else if (key == "cabinet.link") {
      const auto w = Words(value);
      const long long after =
          w.size() == 2 && w[0] == "lost_after" ? Integer(w[1]).value_or(-1) : -1;
      if (value == "ok") {
        o.cabinet.link_lost = false;
      } else if (value == "lost") {
        o.cabinet.link_lost = true;
      } else if (after >= 0 && after < 1000000) {
        o.cabinet.answers_before_link_loss = static_cast<int>(after);
        o.cabinet.link_lost = after == 0;
      } else {
        return Bad(key, value, HostText::kExpectCabinetLink);
      }
    } else if (key == "cabinet.repoll") {
      const auto n = Integer(value);
      if (!n || *n < 0 || *n > 1000000) return Bad(key, value, HostText::kExpectReplyCount);
      o.cabinet.repoll_replies = static_cast<int>(*n);
    } else if (key == "cabinet.garble") {
      const auto n = Integer(value);
      if (!n || *n < 0 || *n > 1000000) return Bad(key, value, HostText::kExpectReplyCount);
      o.cabinet.garbled_replies = static_cast<int>(*n);
    } else if (key == "cabinet.replies" || key == "cabinet.replies_once") {
      std::vector<cabinet::Frame> frames;
      std::size_t from = 0;
      while (from <= value.size()) {
        const std::size_t end = std::min(value.find(';', from), value.size());
        const std::string_view part = Trim(value.substr(from, end - from));
        from = end + 1;
        if (part.empty()) continue;
        const HexInput in = ReadHex({std::string(part)});
        if (!in.error.empty()) return Error(Say(HostText::kBadFrameValue, {part, key, in.error}));
        frames.push_back(in.bytes);
      }
      if (frames.empty()) return Bad(key, value, HostText::kExpectFrames);
      o.cabinet.script = std::move(frames);
      o.cabinet.script_once = key == "cabinet.replies_once";
    } else if (key == "cabinet.short") {
      const auto w = Words(value);
      const auto n = !w.empty() && w.size() <= 2 ? Integer(w[0]) : std::nullopt;
      const auto length = w.size() == 2 ? Integer(w[1]) : std::optional<long long>{12};
      if (!n || *n < 0 || *n > 1000000 || !length || *length < 1 || *length > 19)
        return Bad(key, value, HostText::kExpectShortReplies);
      o.cabinet.short_replies = static_cast<int>(*n);
      o.cabinet.short_length = static_cast<int>(*length);
    } else if (key == "cabinet.foreign" || key == "cabinet.late") {
      const auto n = Integer(value);
      if (!n || *n < 0 || *n > 1000000) return Bad(key, value, HostText::kExpectReplyCount);
      (key == "cabinet.late" ? o.cabinet.late_replies : o.cabinet.foreign_replies) =
          static_cast<int>(*n);
    } else if (key == "cabinet.replay") {
      if (value.empty()) return Bad(key, value, HostText::kExpectExchangeLog);
      o.replay = value;
      o.replay_line = line_;
    } else if (key == "cabinet.own_outputs") {
      const auto s = ThreeStates(value);
      if (!s) return Bad(key, value, HostText::kExpectThreeStates);
      o.cabinet.own_outputs = *s;
    } else if (key == "link") {
      ParsedLink link = ParseLink(value);
      if (!link.line) return Bad(key, value, link.error);
      o.link = *link.line;
      o.link_line = line_;
    } else if (key == "reply_timeout" || key == "gap_limit") {
      const auto n = Integer(value);
      if (!n || *n < 1 || *n > 60000) return Bad(key, value, HostText::kExpectMilliseconds);
      (key == "reply_timeout" ? o.timing.reply_timeout_ms : o.timing.gap_limit_ms) =
          static_cast<int>(*n);
    } else {
      Error(Say(HostText::kUnknownKey, {key}));
    }
  }

  std::string_view file_;
  int line_ = 0;
  std::vector<ObjectConfig> objects_;
  std::vector<std::set<std::string>> given_;  // the keys each object was given
  std::vector<ConfigError> errors_;
};

}  // namespace

std::string ConfigError::Text() const {
  return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}

ParsedConfig ParseConfig(std::string_view text, std::string_view file_name) {
  Parser parser(file_name);
  // One line for a file that is no UTF-8 text: its every line would be wrong alike.
  const CheckedText checked = CheckUtf8Text(text, Say(HostText::kWhatConfiguration));
  if (!checked.problem.empty()) {
    ParsedConfig out;
    out.errors.push_back({std::string(file_name), checked.line, checked.problem});
    return out;
  }
  text = checked.text;
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    parser.Line(++number, text.substr(pos, end - pos));
    pos = end + 1;
  }
  return parser.Finish();
}

std::vector<std::string> ErrorLines(std::vector<ConfigError> errors, std::size_t limit) {
  std::stable_sort(errors.begin(), errors.end(),
                   [](const ConfigError& a, const ConfigError& b) { return a.line < b.line; });
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < errors.size() && i < limit; ++i) lines.push_back(errors[i].Text());
  if (errors.size() > limit)
    lines.push_back(Say(HostText::kAndMore, {std::to_string(errors.size() - limit)}));
  return lines;
}

}  // namespace toran::host
