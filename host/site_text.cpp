#include "host/site_text.h"

#include <algorithm>

#include "host/text_file_check.h"
#include "host/text_words.h"

namespace toran::host {
namespace {

const SectionKind* KnownSection(std::string_view name) {
  for (const SectionKind& kind : kSiteSections)
    if (kind.name == name) return &kind;
  return nullptr;
}

}  // namespace

std::string_view WithoutComment(std::string_view line) {
  line = Trim(line);
  if (line.starts_with('[')) {
    // A section's line: a comment may follow its "]" at once.
    const auto close = line.find(']');
    if (close != std::string_view::npos && Trim(line.substr(close + 1)).starts_with('#'))
      return line.substr(0, close + 1);
  }
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
      return Trim(line.substr(0, i));
  return line;
}

SiteText SplitSiteText(std::string_view text, ConfigMistakes& mistakes) {
  SiteText out;
  // One mistake for a file that is no UTF-8 text: its every line would be wrong alike. The
  // check takes a byte-order mark off before anything else reads the text.
  const CheckedText checked = CheckUtf8Text(text, Say(HostText::kWhatConfiguration));
  if (!checked.problem.empty()) {
    mistakes.Error(checked.line, checked.problem_id, {HostText::kWhatConfiguration});
    return out;
  }
  text = checked.text;
  enum class Where { kBeforeAny, kKnown, kPassedOver } where = Where::kBeforeAny;
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = WithoutComment(text.substr(pos, end - pos));
    pos = end + 1;
    ++number;
    if (line.empty()) continue;
    if (line.front() == '[') {
      const bool closed = line.size() >= 2 && line.back() == ']';
      const std::string_view name = closed ? line.substr(1, line.size() - 2) : line;
      const SectionKind* kind = closed ? KnownSection(name) : nullptr;
      if (kind == nullptr) {
        mistakes.Error(number, HostText::kUnknownSection, {line});
        where = Where::kPassedOver;  // its lines go with it
        continue;
      }
      if (!kind->repeats) {
        const auto given = SectionsNamed(out, name);
        if (!given.empty()) {
          mistakes.Error(number, HostText::kSectionGivenTwice, {line, given.front()->line});
          where = Where::kPassedOver;
          continue;
        }
      }
      out.sections.push_back({std::string(name), number, {}});
      where = Where::kKnown;
      continue;
    }
    if (where == Where::kPassedOver) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      mistakes.Error(number, HostText::kMalformedLine, {line});
      continue;
    }
    const std::string_view key = Trim(line.substr(0, equals));
    if (key.empty()) {
      mistakes.Error(number, HostText::kNoKeyBeforeEquals);
      continue;
    }
    if (where == Where::kBeforeAny) {
      mistakes.Error(number, HostText::kKeyBeforeFirstObject, {key});
      continue;
    }
    out.sections.back().settings.push_back(
        {number, std::string(key), std::string(Trim(line.substr(equals + 1)))});
  }
  return out;
}

std::vector<const SiteSection*> SectionsNamed(const SiteText& text, std::string_view name) {
  std::vector<const SiteSection*> out;
  for (const SiteSection& s : text.sections)
    if (s.name == name) out.push_back(&s);
  return out;
}

std::vector<PassedSection> PassedOver(const SiteText& text,
                                      std::span<const std::string_view> read) {
  std::vector<PassedSection> out;
  for (const SiteSection& s : text.sections) {
    if (std::find(read.begin(), read.end(), s.name) != read.end()) continue;
    const SectionKind* kind = KnownSection(s.name);
    out.push_back({s.name, s.line, kind != nullptr ? std::string(kind->readers) : std::string()});
  }
  return out;
}

}  // namespace toran::host
