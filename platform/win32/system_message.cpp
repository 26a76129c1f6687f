/*
 * Turns an error code into its decimal number followed by the system's text in parentheses. The
 * text is tidied while still UTF-16 and converted last.
 */
#include "platform/win32/system_message.h"

namespace toran::platform {
namespace {

std::string Utf8Of(const std::wstring& wide) {
  // This call only measures. The length is passed explicitly, so no terminator is counted, and
  // empty input gives 0.
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

}  // namespace

std::string SystemErrorText(DWORD code) {
  wchar_t text[512] = {};
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                     text, static_cast<DWORD>(std::size(text)), nullptr);
  // When the system has no text, n is 0 and the empty message gets the fallback wording below.
  std::wstring message(text, n);
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
    message.pop_back();
  for (wchar_t& c : message)
    if (c == L'\r' || c == L'\n') c = L' ';
  if (message.empty()) message = L"no text for this code";
  return std::to_string(code) + " (" + Utf8Of(message) + ")";
}

}  // namespace toran::platform
