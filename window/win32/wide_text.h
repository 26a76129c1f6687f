#pragma once
// The window's texts are Windows-1251 bytes (the system's texts); the wide Win32 API receives
// them converted from code page 1251 explicitly, so they show right whatever the system's ANSI
// code page.
#include <string>
#include <string_view>

namespace toran::window {

std::wstring WideFrom1251(std::string_view text);

}  // namespace toran::window
