#pragma once
// A site's configuration file as lines of sections, before any section's keys are judged. The
// file is UTF-8 (a byte-order mark, as Notepad writes one, is taken off first), one
// "key = value" a line, each section opened by a line "[name]". The sections every program
// knows are listed in kSiteSections with the programs that read them: a program takes the
// sections it reads and passes over the others, so one file serves them all.
//
// Comments: "#" starts a comment at a line's start or after a blank (space or tab); a "#"
// right after another character is part of the value ("mqtt.password = abc#def",
// "mqtt.topic_prefix = toran/#"), so nothing is ever cut off without a blank before the "#".
// A section's line may end in a comment right after its "]".
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/config_mistakes.h"

namespace toran::host {

struct SectionKind {
  std::string_view name;     // without its brackets
  bool repeats;              // may be given more than once
  std::string_view readers;  // the programs that read it
};

inline constexpr SectionKind kSiteSections[] = {
    {"object", true, "host_simulator, cabinet_emulator, toran_gateway"},
    {"gateway", false, "toran_gateway"},
};

// One "key = value" line of a section, as written (trimmed, its comment taken off).
struct SettingLine {
  int line = 0;
  std::string key, value;
  bool operator==(const SettingLine&) const = default;
};

struct SiteSection {
  std::string name;  // "object", "gateway"
  int line = 0;      // the line of its "[name]"
  std::vector<SettingLine> settings;
};

// One setting as a section's table reads it: its line, what its value should be (the key's help,
// also the brackets of a bad value), and where its mistakes go.
struct SettingRead {
  const SettingLine& line;
  ConfigMistakes& mistakes;
  HostText help = HostText::kCount;
  std::string_view value() const { return line.value; }
  const std::string& key() const { return line.key; }
  void Error(HostText what, std::vector<MistakeArg> args = {}) const {
    mistakes.Error(line.line, what, std::move(args));
  }
  // A value that is not what the key takes: "bad value "x" for key (its help)".
  void Bad() const { Error(HostText::kBadValue, {line.value, line.key, help}); }
};

// yes, true or 1; no, false or 0.
inline std::optional<bool> ParseYesNo(std::string_view value) {
  if (value == "yes" || value == "true" || value == "1") return true;
  if (value == "no" || value == "false" || value == "0") return false;
  return std::nullopt;
}

// A section the program did not read: named in --check with who reads it.
struct PassedSection {
  std::string name;
  int line = 0;
  std::string readers;
};

struct SiteText {
  std::vector<SiteSection> sections;  // the known ones, in the file's order
};

// A line without its comment (the rule above) and its surrounding blanks.
std::string_view WithoutComment(std::string_view line);

// Splits the file. Its mistakes: a file that is no UTF-8 text (one mistake and no sections), a
// line that is no "key = value" or "[name]", a key before the first section, an unknown section
// (whose lines are passed over with it, never charged to the section before), a section that
// may not repeat given again (its lines passed over too).
SiteText SplitSiteText(std::string_view text, ConfigMistakes& mistakes);

// The sections named `name`.
std::vector<const SiteSection*> SectionsNamed(const SiteText& text, std::string_view name);

// The sections not among `read`, for the report.
std::vector<PassedSection> PassedOver(const SiteText& text,
                                      std::span<const std::string_view> read);

}  // namespace toran::host
