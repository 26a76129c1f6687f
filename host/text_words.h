#pragma once
// The line and word splitting of the tools' text files: blanks are spaces and tabs, and a
// line's end may carry a carriage return.
#include <cstddef>
#include <string_view>
#include <vector>

namespace toran::host {

// s without its leading and trailing blanks and carriage returns.
inline std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The words of s, separated by runs of spaces and tabs.
inline std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const std::size_t begin = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > begin) words.push_back(s.substr(begin, i - begin));
  }
  return words;
}

}  // namespace toran::host
