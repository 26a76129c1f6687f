/*
 * Formats a system error code as its number and the system's text on one line, such as 126 (The
 * specified module could not be found.).
 */
#include "host/win32/system_message.h"

#include "host/text_codes.h"

namespace toran::host {

std::string SystemErrorText(DWORD code) {
  wchar_t text[512] = {};
  // No insert arguments are passed, so marks like %1 stay in the text; on failure n is 0 and the
  // fallback text is used.
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     text, static_cast<DWORD>(std::size(text)), nullptr);
  std::wstring message(text, n);
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
    message.pop_back();
  for (wchar_t& c : message)
    if (c == L'\r' || c == L'\n') c = L' ';
  if (message.empty()) message = L"no text for this code";
  return std::to_string(code) + " (" + WideToUtf8(message) + ")";
}

}  // namespace toran::host
