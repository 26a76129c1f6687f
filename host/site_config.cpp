/*
 * Turns the text of a site configuration into ObjectConfig values and writes such an object back
 * as report lines, both driven by one table of keys. ParseConfig splits the text into sections and
 * ParseObjects walks those named "object", looking up each key in the table and letting its reader
 * fill one field or more. A reader that meets a bad value tells the shared ConfigMistakes and
 * returns, so parsing goes on and one pass gathers many mistakes. Only after every section is read
 * are the objects compared with one another, because numbers, ids, addresses and port settings can
 * clash across sections. ObjectSettings and ObjectKeyNames walk the same table, which keeps the
 * report and the usage text in step with what is read.
 */
#include "host/site_config.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "host/exchange_log.h"
#include "host/frame_decode.h"
#include "host/host_texts.h"
#include "host/text_words.h"
#include "host/whole_number.h"

namespace toran::host {
namespace {

// The twelve checks in the order of their parameters, piInA to piOutC2.
constexpr std::string_view kChecks[12] = {"InA",   "InB",   "InC",   "MidA",  "MidB",  "MidC",
                                          "OutA1", "OutA2", "OutB1", "OutB2", "OutC1", "OutC2"};
// A mode's place here is its number in ObjectConfig::mode, so reordering the names would change
// what "0" to "3" mean in a file.
constexpr std::string_view kModes[4] = {"autonomous", "coordinated", "dispatcher", "independent"};
constexpr long long kMostReplies = 1000000;  // a count of replies, any the emulator may meet

// Wants exactly three separate words, each "0" or "1": "1 0 1" gives {true, false, true}, while
// "101" is a single word and gives nullopt. Callers treat nullopt as a bad value and leave their
// field as it was.
std::optional<std::array<bool, 3>> ThreeStates(std::string_view s) {
  const auto words = Words(s);
  if (words.size() != 3) return std::nullopt;
  std::array<bool, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (words[i] != "0" && words[i] != "1") return std::nullopt;
    out[i] = words[i] == "1";
  }
  return out;
}

// Takes either the name or its one-digit index, so "coordinated" and "1" both give 1. The match is
// exact: "01" or a capital letter gives nullopt.
std::optional<int> Mode(std::string_view s) {
  for (int m = 0; m < 4; ++m)
    if (s == kModes[m] || s == std::string(1, static_cast<char>('0' + m))) return m;
  return std::nullopt;
}

// Characters of UTF-8 text: each Windows-1251 character is one of them.
std::size_t Characters(std::string_view utf8) {
  // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them and they
  // are not counted. "№" is the three bytes E2 84 96, of which only E2 counts, giving 1.
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Fifteen significant digits give back a decimal as it was typed: 0.1 prints as "0.1", where
// seventeen digits would show 0.10000000000000001. Whole values carry no point, so 60 prints as
// "60". The longest result, with sign, point and exponent, fits well within 32 bytes.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// The braces build the string from a list of characters, so {true, false, true} becomes "1 0 1",
// the same form ThreeStates reads.
std::string States(const std::array<bool, 3>& s) {
  return std::string{s[0] ? '1' : '0', ' ', s[1] ? '1' : '0', ' ', s[2] ? '1' : '0'};
}

using Report = std::vector<ReportedSetting>;
// HostText::kCount stands for "no text" in both fields: the setting holds a value and has no
// comment after it.
void Put(Report& r, std::string key, std::string value) {
  r.push_back({std::move(key), std::move(value), HostText::kCount, HostText::kCount, {}});
}
// The counterpart of Put for a key that holds nothing: the value stays empty and why takes the
// place of kCount, which is how a reader of the report tells the two apart.
void None(Report& r, std::string key, HostText why) {
  r.push_back({std::move(key), {}, why, HostText::kCount, {}});
}

// One key of [object]: what its value should be (its help, and the brackets of a bad value),
// how it is read, and how the report writes it back. A key ending in "." is a family
// ("check.OutA2"). The table's order is the report's.
struct ObjectKey {
  std::string_view key;
  HostText help;
  // ParseObjects reports a section that lacks such a key. The comparison is with the exact key, so
  // a family ending in "." could not be marked as required.
  bool required;
  // Writes into the object only once the value has been accepted; on a mistake it reports through
  // SettingRead and the field keeps its earlier value, normally the default.
  void (*read)(ObjectConfig&, const SettingRead&);
  // May add no line, one or several: "checks" adds none because "check." adds twelve. Only the
  // schedule entry uses schedule_shown.
  void (*show)(const ObjectConfig&, const std::string& schedule_shown, Report&);
};

// Shared by the keys that count replies. The upper bound of 1000000 fits an int, so the narrowing
// cast loses nothing.
void ReadCount(const SettingRead& s, int& into) {
  const auto n = ParseWhole(s.value(), 0, kMostReplies);
  if (!n) return s.Bad();
  into = static_cast<int>(*n);
}

// Serves both cabinet.replies and cabinet.replies_once, telling them apart by the key at the end.
// Frames are gathered in a local list, so a bad frame in the middle leaves the cabinet's script
// untouched.
void ReadFrames(ObjectConfig& o, const SettingRead& s) {
  std::vector<cabinet::Frame> frames;
  const std::string_view value = s.value();
  std::size_t from = 0;
  // The bound is <= so that the part after the last ";" is visited too, even when it is empty. For
  // "A;B", of size 3, from goes 0, 2, 4: the parts are "A" and "B", and 4 ends the loop.
  while (from <= value.size()) {
    // With no further ";" find returns npos, which min turns into the end of the value.
    const std::size_t end = std::min(value.find(';', from), value.size());
    const std::string_view part = Trim(value.substr(from, end - from));
    from = end + 1;
    // Empty parts are skipped, so a trailing ";" or a doubled one adds no empty frame.
    if (part.empty()) continue;
    const HexInput in = ReadHex({std::string(part)});
    if (!in.error.empty()) return s.Error(HostText::kBadFrameValue, {part, s.key(), in.error});
    frames.push_back(in.bytes);
  }
  // A value of nothing but blanks and ";" is refused; an empty script would otherwise read as the
  // cabinet giving its own replies.
  if (frames.empty()) return s.Bad();
  o.cabinet.script = std::move(frames);
  o.cabinet.script_once = s.key() == "cabinet.replies_once";
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointers of
// ObjectKey. A new key needs one entry here to be read, reported, listed in the usage text and, if
// marked required, demanded of each object.
const ObjectKey kObjectKeys[] = {
    {"name", HostText::kHelpName, true,
     [](ObjectConfig& o, const SettingRead& s) {
       // The limit counts characters, not bytes: a Cyrillic letter takes two bytes in UTF-8, so a
       // name of 200 such letters is 400 bytes long and still accepted.
       if (Characters(s.value()) > kMaxNameLength)
         return s.Error(HostText::kNameTooLong, {Characters(s.value()), kMaxNameLength});
       o.name = s.value();
       o.name_line = s.line.line;
     },
     [](const ObjectConfig& o, const std::string&, Report& r) { Put(r, "name", o.name); }},
    {"number", HostText::kExpectNumberOfObject, true,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto n = ParseWhole(s.value(), -32768, 32767);
       if (!n) return s.Bad();
       o.number = static_cast<std::int16_t>(*n);
       // Set only after the number was accepted. CheckNamesTaken takes 0 here to mean that the
       // object has no usable number and leaves it out of the comparison.
       o.number_line = s.line.line;
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       Put(r, "number", std::to_string(o.number));
     }},
    {"id", HostText::kExpectObjectId, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto n = ParseWholeAs<int>(s.value(), kLowestId, kHighestId);
       if (!n) return s.Bad();
       o.id = *n;
       o.id_line = s.line.line;
     },
     // Only when given: a file without ids reports as it always did.
     [](const ObjectConfig& o, const std::string&, Report& r) {
       if (o.id)
         r.push_back({"id", std::to_string(*o.id), HostText::kCount,
                      HostText::kReportIdServesGateway, {}});
     }},
    {"address", HostText::kHelpAddress, true,
     [](ObjectConfig& o, const SettingRead& s) {
       // Unlike the name, the address is measured in bytes.
       if (s.value().size() > kMaxAddressLength)
         return s.Error(HostText::kAddressTooLong, {s.value().size(), kMaxAddressLength});
       o.address = s.value();
     },
     [](const ObjectConfig& o, const std::string&, Report& r) { Put(r, "address", o.address); }},
    {"position", HostText::kExpectPosition, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto w = Words(s.value());
       // The word count is tested before w[0] and w[1] are touched, and any other count leaves
       // both x and y empty, so one test below covers a wrong count as well as a bad coordinate.
       const auto x = w.size() == 2 ? ParseWhole(w[0], 0, 4000) : std::nullopt;
       const auto y = w.size() == 2 ? ParseWhole(w[1], 0, 4000) : std::nullopt;
       if (!x || !y) return s.Bad();
       o.position = std::array<int, 2>{static_cast<int>(*x), static_cast<int>(*y)};
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       if (o.position)
         Put(r, "position",
             std::to_string((*o.position)[0]) + " " + std::to_string((*o.position)[1]));
       else
         None(r, "position", HostText::kReportOnTheGrid);
     }},
    {"mode", HostText::kExpectMode, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto m = Mode(s.value());
       if (!m) return s.Bad();
       o.mode = *m;
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       // The range test keeps a mode set by other code from indexing past kModes; such a value is
       // printed as its bare number.
       Put(r, "mode",
           o.mode >= 0 && o.mode < 4 ? std::string(kModes[o.mode]) : std::to_string(o.mode));
     }},
    {"outputs", HostText::kExpectThreeStates, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto states = ThreeStates(s.value());
       if (!states) return s.Bad();
       o.outputs = *states;
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       Put(r, "outputs", States(o.outputs));
     }},
    {"schedule", HostText::kHelpSchedule, false,
     [](ObjectConfig& o, const SettingRead& s) {
       // Kept as written, without checking that it names a file. The report prints the caller's
       // resolved schedule_shown instead of this text.
       o.schedule = s.value();
       o.schedule_line = s.line.line;
     },
     [](const ObjectConfig&, const std::string& shown, Report& r) {
       if (shown.empty())
         None(r, "schedule", HostText::kReportNone);
       else
         Put(r, "schedule", shown);
     }},
    {"poll", HostText::kExpectSeconds, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto v = ParseFinite(s.value());
       // Zero and negative periods are refused, although ParseFinite itself accepts them as
       // numbers.
       if (!v || *v <= 0) return s.Bad();
       o.poll_seconds = *v;
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       Put(r, "poll", Number(o.poll_seconds));
     }},
    {"failure_limit", HostText::kExpectNumber, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto v = ParseFinite(s.value());
       if (!v) return s.Bad();
       o.failure_limit = *v;
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       Put(r, "failure_limit", Number(o.failure_limit));
     }},
    {"checks", HostText::kExpectCheckMode, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto v = ParseFinite(s.value());
       if (!v) return s.Bad();
       // Fills all twelve at the point where the line stands, so exceptions belong after it:
       // "checks = 2" followed by "check.InA = 0" leaves InA at 0 and the other eleven at 2.
       o.check_settings.fill(*v);
     },
     // Reported as the twelve check.* lines, which say the same.
     [](const ObjectConfig&, const std::string&, Report&) {}},
    {"check.", HostText::kExpectCheckMode, false,
     [](ObjectConfig& o, const SettingRead& s) {
       // Drops the six characters of "check.", which FindKey has already matched. A bare "check."
       // leaves an empty name, which is not among kChecks and is reported as an unknown check.
       const std::string_view which = std::string_view(s.key()).substr(6);
       const auto* at = std::find(std::begin(kChecks), std::end(kChecks), which);
       if (at == std::end(kChecks)) return s.Error(HostText::kUnknownCheck, {which});
       const auto v = ParseFinite(s.value());
       if (!v) return s.Bad();
       // The position in kChecks is the index of the setting: OutA2 is at 7, so "check.OutA2 = 2"
       // sets check_settings[7]. The two orders must stay the same.
       o.check_settings[static_cast<std::size_t>(at - std::begin(kChecks))] = *v;
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       for (std::size_t i = 0; i < 12; ++i)
         Put(r, "check." + std::string(kChecks[i]), Number(o.check_settings[i]));
     }},
    {"tamper", HostText::kExpectTamperMode, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto v = ParseFinite(s.value());
       if (!v) return s.Bad();
       o.tamper_setting = *v;
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       Put(r, "tamper", Number(o.tamper_setting));
     }},
    {"command", HostText::kExpectNumberOrNone, false,
     [](ObjectConfig& o, const SettingRead& s) {
       // The cast to void lets an assignment be returned from a function that returns nothing. As
       // -1 is the stored form of "none", a file that says "command = -1" is reported as "none"
       // too.
       if (s.value() == "none") return void(o.command = -1.0);
       const auto v = ParseFinite(s.value());
       if (!v) return s.Bad();
       o.command = *v;
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       Put(r, "command", o.command == -1.0 ? "none" : Number(o.command));
     }},
    // The groups the object belongs to: several on one line, or on several lines.
    {"group", HostText::kExpectGroupNames, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto names = Words(s.value());
       if (names.empty()) return s.Bad();
       for (const std::string_view name : names) {
         if (name.find_first_of("/+#") != std::string_view::npos) return s.Bad();
         // A name given again, on this line or an earlier "group" line, is kept once and in its
         // first place: "A B" and then "B C" give A, B, C.
         if (std::find(o.groups.begin(), o.groups.end(), name) == o.groups.end())
           o.groups.emplace_back(name);
       }
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       std::string names;
       for (const std::string& g : o.groups) names += (names.empty() ? "" : " ") + g;
       if (!names.empty()) Put(r, "group", names);
     }},
    {"link", HostText::kLinkUnknownKind, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const ParsedLink link = ParseLink(s.value());
       if (!link.line)
         return s.Error(HostText::kBadValue,
                        {s.value(), s.key(), MistakeArg(link.error)});
       o.link = *link.line;
       // CheckSharedLines reports its clashes at this line, since the shared port is what brings
       // two objects into conflict.
       o.link_line = s.line.line;
     },
     [](const ObjectConfig& o, const std::string&, Report& r) { Put(r, "link", o.link.Text()); }},
    {"reply_timeout", HostText::kExpectMilliseconds, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto n = ParseWhole(s.value(), 1, 60000);
       if (!n) return s.Bad();
       o.timing.reply_timeout_ms = static_cast<int>(*n);
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       // The two timings are reported only for a real line, though they are read and checked
       // whatever the link is. Testing at report time means the order of "link" and the timing
       // keys in the file does not matter.
       if (o.link.kind != LineKind::kEmulator)
         Put(r, "reply_timeout", std::to_string(o.timing.reply_timeout_ms));
     }},
    {"gap_limit", HostText::kExpectMilliseconds, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto n = ParseWhole(s.value(), 1, 60000);
       if (!n) return s.Bad();
       o.timing.gap_limit_ms = static_cast<int>(*n);
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       if (o.link.kind != LineKind::kEmulator)
         Put(r, "gap_limit", std::to_string(o.timing.gap_limit_ms));
     }},
    {"cabinet.fault", HostText::kExpectFaultCode, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto n = ParseWhole(s.value(), 0, 65535);
       if (!n) return s.Bad();
       o.cabinet.fault_code = static_cast<std::uint16_t>(*n);
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       Put(r, "cabinet.fault", std::to_string(o.cabinet.fault_code));
     }},
    {"cabinet.tamper", HostText::kExpectOpenOrClosed, false,
     [](ObjectConfig& o, const SettingRead& s) {
       if (s.value() != "open" && s.value() != "closed")
         return s.Bad();
       o.cabinet.tamper_open = s.value() == "open";
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       Put(r, "cabinet.tamper", o.cabinet.tamper_open ? "open" : "closed");
     }},
    {"cabinet.fail_check", HostText::kHelpFailCheck, false,
     [](ObjectConfig& o, const SettingRead& s) {
       for (const std::string_view name : Words(s.value())) {
         const auto bit = cabinet::CheckBitByName(name);
         if (!bit) return s.Error(HostText::kUnknownCheck, {name});
         // Each name adds its bit, so repeating one changes nothing. The cast is needed because |
         // widens the operands to int. Names before an unknown one on the same line have already
         // been applied.
         o.cabinet.failed_checks = static_cast<std::uint16_t>(o.cabinet.failed_checks | *bit);
       }
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       std::string failed;
       // The shift binds tighter than the &, so this tests one bit at a time, from 0 to 11. The
       // names therefore come out in bit order, not in the order the file gave them.
       for (int bit = 0; bit < 12; ++bit)
         if ((o.cabinet.failed_checks >> bit & 1) != 0)
           failed.append(failed.empty() ? "" : " ").append(cabinet::CheckName(bit));
       if (failed.empty())
         None(r, "cabinet.fail_check", HostText::kReportNone);
       else
         Put(r, "cabinet.fail_check", failed);
     }},
    {"cabinet.link", HostText::kExpectCabinetLink, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto w = Words(s.value());
       std::optional<long long> after;
       // Stays empty for a wrong count of words, another first word or a bad number, and all of
       // these fall through to the last branch as a bad value.
       if (w.size() == 2 && w[0] == "lost_after") after = ParseWhole(w[1], 0, kMostReplies - 1);
       if (s.value() == "ok") {
         o.cabinet.link_lost = false;
       } else if (s.value() == "lost") {
         o.cabinet.link_lost = true;
       } else if (after) {
         o.cabinet.answers_before_link_loss = static_cast<int>(*after);
         // Answering no requests is the same as a lost link, so "lost_after 0" is reported as
         // "lost". "lost_after 3" keeps link_lost false with 3 answers to give, and is reported as
         // "lost_after 3".
         o.cabinet.link_lost = *after == 0;
       } else {
         s.Bad();
       }
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       const cabinet::CabinetBehaviour& c = o.cabinet;
       // link_lost is looked at first because it outranks a count of answers; a negative count
       // means that no limit was set.
       Put(r, "cabinet.link",
           c.link_lost                     ? "lost"
           : c.answers_before_link_loss >= 0 ? "lost_after " + std::to_string(c.answers_before_link_loss)
                                             : "ok");
     }},
    {"cabinet.repoll", HostText::kExpectReplyCount, false,
     [](ObjectConfig& o, const SettingRead& s) { ReadCount(s, o.cabinet.repoll_replies); },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       Put(r, "cabinet.repoll", std::to_string(o.cabinet.repoll_replies));
     }},
    {"cabinet.garble", HostText::kExpectReplyCount, false,
     [](ObjectConfig& o, const SettingRead& s) { ReadCount(s, o.cabinet.garbled_replies); },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       Put(r, "cabinet.garble", std::to_string(o.cabinet.garbled_replies));
     }},
    {"cabinet.own_outputs", HostText::kExpectThreeStates, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto states = ThreeStates(s.value());
       if (!states) return s.Bad();
       o.cabinet.own_outputs = *states;
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       if (o.cabinet.own_outputs)
         Put(r, "cabinet.own_outputs", States(*o.cabinet.own_outputs));
       else
         None(r, "cabinet.own_outputs", HostText::kReportNone);
     }},
    {"cabinet.short", HostText::kExpectShortReplies, false,
     [](ObjectConfig& o, const SettingRead& s) {
       const auto w = Words(s.value());
       const auto n = !w.empty() && w.size() <= 2 ? ParseWhole(w[0], 0, kMostReplies)
                                                  : std::nullopt;
       // The second word may be left out, and the length is then 12: "2" means two replies of 12
       // bytes, "2 8" two of 8, and "2 20" is refused. An empty value also gets the length 12 here
       // but fails on n.
       const auto length = w.size() == 2 ? ParseWhole(w[1], 1, 19) : std::optional<long long>{12};
       if (!n || !length) return s.Bad();
       o.cabinet.short_replies = static_cast<int>(*n);
       o.cabinet.short_length = static_cast<int>(*length);
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       Put(r, "cabinet.short",
           std::to_string(o.cabinet.short_replies) + " " + std::to_string(o.cabinet.short_length));
     }},
    {"cabinet.foreign", HostText::kExpectReplyCount, false,
     [](ObjectConfig& o, const SettingRead& s) { ReadCount(s, o.cabinet.foreign_replies); },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       Put(r, "cabinet.foreign", std::to_string(o.cabinet.foreign_replies));
     }},
    {"cabinet.late", HostText::kExpectReplyCount, false,
     [](ObjectConfig& o, const SettingRead& s) { ReadCount(s, o.cabinet.late_replies); },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       Put(r, "cabinet.late", std::to_string(o.cabinet.late_replies));
     }},
    // The cabinet's replies: a saved log's, a script's, or its own; one line reports them.
    {"cabinet.replay", HostText::kExpectExchangeLog, false,
     [](ObjectConfig& o, const SettingRead& s) {
       if (s.value().empty()) return s.Bad();
       // Only the log's name is stored; the cabinet's script is not filled here. The report gives
       // the script's size as the count of replayed replies, so the log must be loaded into it
       // before ObjectSettings is called.
       o.replay = s.value();
       o.replay_line = s.line.line;
     },
     [](const ObjectConfig& o, const std::string&, Report& r) {
       const cabinet::CabinetBehaviour& c = o.cabinet;
       // The replay is looked at before the script, because a loaded log also fills the script and
       // would otherwise be printed as a long list of frames.
       if (!o.replay.empty()) {
         r.push_back({"cabinet.replay", o.replay, HostText::kCount, HostText::kReportReplayReplies,
                      std::to_string(c.script.size())});
       } else if (c.script.empty()) {
         None(r, "cabinet.replies", HostText::kReportOwnReplies);
       } else {
         std::string frames;
         for (const cabinet::Frame& f : c.script)
           frames.append(frames.empty() ? "" : "; ").append(HexBytes(f));
         Put(r, c.script_once ? "cabinet.replies_once" : "cabinet.replies", frames);
       }
     }},
    {"cabinet.replies", HostText::kExpectFrames, false, &ReadFrames,
     [](const ObjectConfig&, const std::string&, Report&) {}},
    {"cabinet.replies_once", HostText::kExpectFrames, false, &ReadFrames,
     [](const ObjectConfig&, const std::string&, Report&) {}},
};

// A family matches by its beginning, any other key only as a whole. "checks" does not fall into
// the "check." family, because its sixth character is "s" and not the point. The pointer returned
// is into the static table; nullptr means an unknown key.
const ObjectKey* FindKey(std::string_view key) {
  for (const ObjectKey& k : kObjectKeys)
    if (k.key.ends_with('.') ? key.starts_with(k.key) : key == k.key) return &k;
  return nullptr;
}

// Objects on one port must agree on its baud rate and format, and two cabinets on one real
// line cannot have one address: both would answer. Each object is held against the first
// earlier one on its line that it clashes with, found in a table of each line's addresses and
// settings: a site of many lines is read in a time that grows with its objects, not their
// square.
void CheckSharedLines(const std::vector<ObjectConfig>& objects, ConfigMistakes& mistakes) {
  struct SharedLine {
    std::map<std::string, std::size_t> addresses;  // address -> the first object with it
    // Holds one object for each distinct setting, not one for each object, so the scan below stays
    // short even with many objects on a port.
    std::vector<std::size_t> settings;  // the first object of each baud rate and format seen
  };
  std::map<std::string, SharedLine> lines;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const LineConfig& a = objects[i].link;
    // Objects on the built-in emulator share no real line, so neither rule applies to them.
    if (a.kind == LineKind::kEmulator) continue;
    const std::string name = a.Name();
    SharedLine& line = lines[name];
    const auto same_address = line.addresses.find(objects[i].address);
    // The smallest index among the earlier objects whose settings differ. With objects 0, 1 and 2
    // on one port at 9600, 19200 and 9600, object 1 is held against 0; object 2 agrees with 0 but
    // is still reported, against 1.
    std::optional<std::size_t> disagrees;
    bool settings_seen = false;
    if (a.kind == LineKind::kSerial)
      for (const std::size_t j : line.settings) {
        if (a.SameSettings(objects[j].link))
          settings_seen = true;
        else if (!disagrees || j < *disagrees)
          disagrees = j;
      }
    // Of the two possible clashes the one with the earlier object is told, and the address wins
    // when both are with the same object. Each object thus yields at most one mistake here.
    if (same_address != line.addresses.end() &&
        (!disagrees || same_address->second <= *disagrees)) {
      const std::size_t j = same_address->second;
      mistakes.Error(objects[i].link_line, HostText::kAddressTaken,
                     {objects[i].address, objects[j].line, name});
    } else if (disagrees) {
      const std::size_t j = *disagrees;
      mistakes.Error(objects[i].link_line, HostText::kPortSettingsDisagree,
                     {objects[j].link_line, a.Text(), objects[j].link.Text()});
    }
    // try_emplace leaves an existing entry alone, so a third object with the same address is held
    // against the first and not the second. Both tables are updated only after the tests, so that
    // an object never meets itself.
    line.addresses.try_emplace(objects[i].address, i);
    if (a.kind == LineKind::kSerial && !settings_seen) line.settings.push_back(i);
  }
}

// A number names an object only on its line (the request carries it there), an id in the whole
// site. An object without an id goes by its number, so a file without ids holds every number
// once, as it always had to.
void CheckNamesTaken(const std::vector<ObjectConfig>& objects, ConfigMistakes& mistakes) {
  // (line's name, number) -> the object first given it; the built-in emulator's name is empty
  std::map<std::pair<std::string, int>, std::size_t> numbers;
  std::unordered_map<int, std::size_t> ids;  // id -> the object first given it
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const ObjectConfig& o = objects[i];
    // Without a number the map would see the default 0 and report clashes that the file does not
    // contain.
    if (o.number_line == 0) continue;  // no number: told already
    const std::string line = o.link.kind == LineKind::kEmulator ? std::string() : o.link.Name();
    // The insertion is the test as well: when the key is present nothing changes, fresh is false
    // and the iterator leads to the object that took the number first.
    const auto [number, fresh] = numbers.try_emplace({line, int{o.number}}, i);
    if (!fresh) {
      mistakes.Error(o.number_line, HostText::kNumberTaken,
                     {int{o.number}, objects[number->second].number_line});
      // The object is not entered among the ids, so a number repeated on one line brings one
      // message and not a second about the same number as an id.
      continue;
    }
    // SiteId puts given ids and the numbers of objects without one into a single space. An object
    // with number 5 and no id therefore clashes with another whose id is 5, even on a different
    // line.
    const auto [id, free] = ids.try_emplace(o.SiteId(), i);
    if (free) continue;
    const ObjectConfig& first = objects[id->second];
    // Points at the line that gave the earlier object its name in the site: its id if it has one,
    // otherwise its number.
    const int first_line = first.id ? first.id_line : first.number_line;
    // The message depends on where the shared value came from. For 5 it is kIdTaken when this
    // object gives id 5, kNumberTakenAsId when only the earlier one does, and
    // kNumberTakenOnOtherLine when both go by their number.
    if (o.id)
      mistakes.Error(o.id_line, HostText::kIdTaken, {*o.id, first_line});
    else if (first.id)
      mistakes.Error(o.number_line, HostText::kNumberTakenAsId, {o.SiteId(), first_line});
    else
      mistakes.Error(o.number_line, HostText::kNumberTakenOnOtherLine, {o.SiteId(), first_line});
  }
}

}  // namespace

// An object is kept even when some of its lines were refused, with defaults in the fields that
// could not be read, so callers must look at mistakes before relying on the result.
std::vector<ObjectConfig> ParseObjects(const SiteText& text, ConfigMistakes& mistakes) {
  std::vector<ObjectConfig> objects;
  for (const SiteSection* section : SectionsNamed(text, "object")) {
    // The reference holds only until the next emplace_back, which may move the vector's elements;
    // it is not used beyond its own turn of the loop.
    ObjectConfig& o = objects.emplace_back();
    o.line = section->line;
    std::set<std::string> given;
    for (const SettingLine& line : section->settings) {
      const ObjectKey* key = FindKey(line.key);
      // An unknown key has no help text, so kCount is passed; both of the messages possible for
      // such a key below are given without calling its reader.
      const SettingRead setting{line, mistakes, key != nullptr ? key->help : HostText::kCount};
      // The key is entered before it is looked up or read. The first line of a repeated key is the
      // one that counts, and a key whose value was refused still counts as given, so it is not
      // also reported as lacking. Members of a family differ as whole keys: check.InA and
      // check.InB may stand together.
      if (!given.insert(line.key).second && line.key != "group") {
        setting.Error(HostText::kKeyGivenTwice, {line.key});
        continue;
      }
      if (key == nullptr) {
        setting.Error(HostText::kUnknownKey, {line.key});
        continue;
      }
      key->read(o, setting);
    }
    for (const ObjectKey& key : kObjectKeys)
      if (key.required && given.count(std::string(key.key)) == 0)
        mistakes.Error(o.line, HostText::kObjectLacksKey, {key.key});
  }
  // Both checks need the finished list, because they index into it and name the lines of earlier
  // objects.
  CheckNamesTaken(objects, mistakes);
  CheckSharedLines(objects, mistakes);
  if (objects.empty() && !mistakes.has_errors()) mistakes.Error(0, HostText::kNoObject);
  return objects;
}

// Splitting and reading share one ConfigMistakes, so errors covers both stages.
ParsedConfig ParseConfig(std::string_view text, std::string_view file_name) {
  ConfigMistakes mistakes{std::string(file_name)};
  const SiteText split = SplitSiteText(text, mistakes);
  ParsedConfig out;
  out.read = ParseObjects(split, mistakes);
  constexpr std::string_view kRead[] = {"object"};
  out.passed_over = PassedOver(split, kRead);
  out.errors = mistakes.errors();
  // A single error empties objects but not read, so a caller that uses only objects cannot start
  // with half of a site.
  if (out.errors.empty()) out.objects = out.read;
  return out;
}

// Lets each table entry add its own lines, so the number of lines depends on the object: an id or
// the timings may be absent, and the check family gives twelve.
std::vector<ReportedSetting> ObjectSettings(const ObjectConfig& object,
                                            const std::string& schedule_shown) {
  Report report;
  for (const ObjectKey& key : kObjectKeys) key.show(object, schedule_shown, report);
  return report;
}

std::string ObjectKeyNames() {
  std::string out;
  for (const ObjectKey& key : kObjectKeys) {
    if (key.key == "cabinet.replies_once") continue;  // beside cabinet.replies
    out += (out.empty() ? "" : ", ") + std::string(key.key);
    // A family is shown with a placeholder for its member, so "check." appears as "check.CHECK".
    if (key.key.ends_with('.')) out += "CHECK";
  }
  return out;
}

}  // namespace toran::host
