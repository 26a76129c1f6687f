#pragma once
// The one place where the system's Windows-1251 texts meet the wide Win32 API. The code page is
// always named explicitly, never taken from the system's ANSI code page.
#include <string>
#include <string_view>

namespace toran::platform {

// Windows-1251 bytes as UTF-16; empty when they cannot be converted.
std::wstring WideFromWin1251(std::string_view text);

// UTF-16 as Windows-1251; a character the code page lacks becomes its default character.
std::string Win1251FromWide(std::wstring_view text);

}  // namespace toran::platform
