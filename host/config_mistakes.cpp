/*
 * Collects configuration mistakes as message ids with arguments and turns them into text only on
 * request. Findings are stored in the order found; sorting by line is done on copies when a list
 * is read. The two free functions at the end take plain lists, so the findings of several
 * collectors can be joined first.
 */
#include "host/config_mistakes.h"

#include <algorithm>

namespace toran::host {
namespace {

void SortByLine(std::vector<ConfigError>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const ConfigError& a, const ConfigError& b) { return a.line < b.line; });
}

}  // namespace

std::string ConfigError::MessageIn(Language language) const {
  std::vector<std::string> said;
  said.reserve(args.size());
  // Catalogue arguments are said in the language asked for, so one message never mixes two
  // languages.
  for (const MistakeArg& a : args)
    said.push_back(a.said ? SayIn(language, kHostCatalogue, a.id) : a.text);
  return SayWith(language, kHostCatalogue, what, said);
}

std::string ConfigError::Message() const {
  return MessageIn(CurrentLanguage());
}

std::string ConfigError::Text() const {
  return line > 0 ? file + ":" + std::to_string(line) + ": " + Message() : file + ": " + Message();
}

void ConfigMistakes::Error(int line, HostText what, std::vector<MistakeArg> args) {
  errors_.push_back({file_, line, what, std::move(args)});
}

void ConfigMistakes::Warning(int line, HostText what, std::vector<MistakeArg> args) {
  warnings_.push_back({file_, line, what, std::move(args)});
}

std::vector<ConfigError> ConfigMistakes::errors() const {
  std::vector<ConfigError> out = errors_;
  SortByLine(out);
  return out;
}

std::vector<ConfigError> ConfigMistakes::warnings() const {
  std::vector<ConfigError> out = warnings_;
  SortByLine(out);
  return out;
}

// Entries keep the file name they were recorded with, which may differ from this collector's.
void ConfigMistakes::Take(const ConfigMistakes& other) {
  errors_.insert(errors_.end(), other.errors_.begin(), other.errors_.end());
  warnings_.insert(warnings_.end(), other.warnings_.begin(), other.warnings_.end());
}

std::vector<std::string> ErrorLines(std::vector<ConfigError> errors) {
  SortByLine(errors);
  std::vector<std::string> lines;
  for (const ConfigError& e : errors) lines.push_back(e.Text());
  return lines;
}

std::vector<std::string> WarningLines(std::vector<ConfigError> warnings) {
  SortByLine(warnings);
  std::vector<std::string> lines;
  for (const ConfigError& w : warnings) {
    // Text() cannot serve here: the word for a warning goes between the place and the message.
    const std::string where =
        w.line > 0 ? w.file + ":" + std::to_string(w.line) + ": " : w.file + ": ";
    lines.push_back(where + Say(HostText::kWarning, {w.Message()}));
  }
  return lines;
}

}  // namespace toran::host
