#include "host/texts.h"

#include <algorithm>

namespace toran::host {
namespace {

// The argument number of a placeholder at pattern[i], or 0 when none starts there.
int PlaceholderAt(std::string_view pattern, std::size_t i) {
  if (i + 2 >= pattern.size() || pattern[i] != '{' || pattern[i + 2] != '}') return 0;
  const char digit = pattern[i + 1];
  return digit >= '1' && digit <= '9' ? digit - '0' : 0;
}

}  // namespace

std::string FillPlaceholders(std::string_view pattern,
                             std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const int n = PlaceholderAt(pattern, i);
    // A number beyond the arguments stays in the text as written. Inserted arguments are not
    // scanned again, so a "{2}" inside one survives.
    if (n > 0 && static_cast<std::size_t>(n) <= args.size()) {
      out += *(args.begin() + (n - 1));
      i += 2;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string FillPlaceholders(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const int n = PlaceholderAt(pattern, i);
    if (n > 0 && static_cast<std::size_t>(n) <= args.size()) {
      out += args[static_cast<std::size_t>(n - 1)];
      i += 2;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::vector<int> PlaceholdersOf(std::string_view text) {
  std::vector<int> out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (const int n = PlaceholderAt(text, i); n > 0) out.push_back(n);
  // unique drops only neighbouring duplicates, so the sort must come first: "{2}{1}{2}" gives 1,
  // 2.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace toran::host
