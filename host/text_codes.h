#pragma once
// Text at a host's edges: its configuration and log are UTF-8, the plug-in's texts and the
// host's records Windows-1251, the wide Win32 API UTF-16. Conversions name their code page and
// never go through the system's ANSI code page (Windows) or the locale (POSIX, through iconv).
#include <optional>
#include <string>
#include <string_view>

namespace toran::host {

#if defined(_WIN32)
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
std::wstring Win1251ToWide(std::string_view text);
#endif
std::string Win1251ToUtf8(std::string_view text);
// Nothing when a character has no Windows-1251 form.
std::optional<std::string> Utf8ToWin1251(std::string_view utf8);

}  // namespace toran::host
