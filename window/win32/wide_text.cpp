/*
 * Converts code page 1251 bytes to UTF-16 in two calls, one to measure and one to fill.
 */
#include "window/win32/wide_text.h"

#include <windows.h>

namespace toran::window {

std::wstring WideFrom1251(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // With an explicit length, no terminator is counted.
  const int wide = MultiByteToWideChar(1251, 0, text.data(), length, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(1251, 0, text.data(), length, out.data(), wide);
  return out;
}

}  // namespace toran::window
