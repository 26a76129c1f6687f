#include "host/system_reason.h"

#include <asio/error.hpp>

#ifdef _WIN32
#include <windows.h>
#endif

namespace toran::host {
namespace {

bool SystemCode(const std::error_code& ec) {
  return ec.category() == asio::system_category() || ec.category() == std::system_category();
}

#ifdef _WIN32
// The system's message in the user's language. Asio would give it in the ANSI code page, which
// the logs do not use, so it is asked for in UTF-16 and converted.
std::string WindowsMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (n > 0) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), out.data(), size, nullptr, nullptr);
  }
  if (text != nullptr) LocalFree(text);
  return out;
}
#endif

}  // namespace

std::string SystemReason(const std::error_code& ec) {
  if (ec == asio::error::eof) return "closed by the other end";
  if (!SystemCode(ec)) return ec.message();
#ifdef _WIN32
  std::string text = WindowsMessage(static_cast<DWORD>(ec.value()));
#else
  std::string text = ec.message();
#endif
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' '))
    text.pop_back();
  if (text.empty()) text = "system error";
  return text + " (system error " + std::to_string(ec.value()) + ")";
}

}  // namespace toran::host
