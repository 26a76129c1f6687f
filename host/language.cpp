/*
 * Decides between English and Russian from locale names, a Windows language id or an override, and
 * keeps the process's choice in one atomic. CurrentLanguage fills it from UserLanguage on first
 * use; UseLanguage replaces it at any time, and if called first, the system is not asked.
 */
#include "host/language.h"

#include <atomic>

namespace toran::host {
namespace {

bool IsRussianLocaleName(std::string_view name) {
  // The language part ends at '_', '.' or '@': "ru_RU.UTF-8", "ru.UTF-8", "ru@latin".
  return name.size() >= 2 && name.substr(0, 2) == "ru" &&
         (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// -1 while the user's language has not been read yet.
std::atomic<int> current_language{-1};

}  // namespace

Language LanguageOfLocaleNames(std::string_view lc_all, std::string_view lc_messages,
                               std::string_view lang) {
  // The first name that is not empty settles it, even when it is not Russian: LC_ALL "C" with LANG
  // "ru_RU.UTF-8" gives English.
  for (const std::string_view name : {lc_all, lc_messages, lang})
    if (!name.empty()) return IsRussianLocaleName(name) ? Language::kRussian : Language::kEnglish;
  return Language::kEnglish;
}

Language LanguageOfUiLanguageId(unsigned short language_id) {
  constexpr unsigned short kPrimaryRussian = 0x19;
  // The low ten bits hold the primary language, the rest the sublanguage: 0x0419 and 0x0819 both
  // leave 0x19.
  return (language_id & 0x3FF) == kPrimaryRussian ? Language::kRussian : Language::kEnglish;
}

std::optional<Language> LanguageOfOverride(std::string_view value) {
  if (value.size() != 2) return std::nullopt;
  const char a = Lower(value[0]), b = Lower(value[1]);
  if (a == 'e' && b == 'n') return Language::kEnglish;
  if (a == 'r' && b == 'u') return Language::kRussian;
  return std::nullopt;
}

Language CurrentLanguage() {
  int value = current_language.load();
  if (value < 0) {
    value = static_cast<int>(UserLanguage());
    current_language.store(value);
  }
  return static_cast<Language>(value);
}

void UseLanguage(Language language) {
  current_language.store(static_cast<int>(language));
}

}  // namespace toran::host
