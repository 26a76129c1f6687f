/*
 * Each conversion calls the Win32 function twice: once without a buffer to learn the length, then
 * again to fill a string of exactly that size. An empty text and a failed first call both give an
 * empty string, so a caller cannot tell them apart.
 */
#include "platform/win32/win1251_conversion.h"

#include <windows.h>

namespace toran::platform {

constexpr UINT kWin1251 = 1251;

std::wstring WideFromWin1251(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // The length is passed instead of -1, so no terminating zero is counted or written.
  const int wide = MultiByteToWideChar(kWin1251, 0, text.data(), length, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(kWin1251, 0, text.data(), length, out.data(), wide);
  return out;
}

std::string Win1251FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size =
      WideCharToMultiByte(kWin1251, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(kWin1251, 0, text.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace toran::platform
