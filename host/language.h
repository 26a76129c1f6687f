#pragma once
// The language the tools speak to their user: Russian for a user whose interface language is
// Russian, English for everyone else. TORAN_LANGUAGE=en or ru in the environment overrides the
// choice (for the tests, and for a user who wants the other language).
#include <optional>
#include <string_view>

namespace toran::host {

enum class Language { kEnglish, kRussian };

// The language of Linux locale variables, the first that is set and not empty deciding, in the
// C library's order: LC_ALL, then LC_MESSAGES, then LANG. "ru", "ru_RU.UTF-8", "ru_UA@..." are
// Russian; "C", "POSIX", any other language or nothing at all are English.
Language LanguageOfLocaleNames(std::string_view lc_all, std::string_view lc_messages,
                               std::string_view lang);

// The language of a Windows language id (GetUserDefaultUILanguage): Russian for any Russian
// sublanguage (primary language 0x19), English otherwise.
Language LanguageOfUiLanguageId(unsigned short language_id);

// TORAN_LANGUAGE's value: "en" or "ru" (any case); nothing for anything else or no value.
std::optional<Language> LanguageOfOverride(std::string_view value);

// The user's language read from the system (host/posix, host/win32): the override first.
Language UserLanguage();

// The language of every text the process says: the user's, read once, unless UseLanguage set
// another (the tests do).
Language CurrentLanguage();
void UseLanguage(Language language);

}  // namespace toran::host
