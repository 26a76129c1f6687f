#include <windows.h>

#include <string>

#include "host/language.h"

namespace toran::host {

Language UserLanguage() {
  // The override from the wide environment: "en" and "ru" are plain ASCII.
  wchar_t value[8] = {};
  const DWORD n = GetEnvironmentVariableW(L"TORAN_LANGUAGE", value, 8);
  if (n > 0 && n < 8) {
    std::string ascii;
    for (DWORD i = 0; i < n; ++i) ascii.push_back(value[i] < 128 ? static_cast<char>(value[i]) : '?');
    if (const auto forced = LanguageOfOverride(ascii)) return *forced;
  }
  return LanguageOfUiLanguageId(GetUserDefaultUILanguage());
}

}  // namespace toran::host
