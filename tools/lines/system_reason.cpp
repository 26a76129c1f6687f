#include "tools/lines/system_reason.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace toran::tools {

std::string SystemReason(const std::error_code& ec) {
#ifdef _WIN32
  // Asio reports Windows errors in the system category; their text comes from the system in
  // the ANSI code page, which the log does not use, so it is asked for in UTF-16.
  if (ec.category() == std::system_category()) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(ec.value()), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (n > 0) {
      const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0,
                                           nullptr, nullptr);
      out.resize(static_cast<std::size_t>(size));
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), out.data(), size, nullptr,
                          nullptr);
    }
    if (text != nullptr) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.'))
      out.pop_back();
    if (out.empty()) out = "system error";
    return out + " (system error " + std::to_string(ec.value()) + ")";
  }
#endif
  return ec.message() + " (" + ec.category().name() + " error " + std::to_string(ec.value()) + ")";
}

}  // namespace toran::tools
