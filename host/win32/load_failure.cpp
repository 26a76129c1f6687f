/*
 * Turns a LoadLibrary error code into advice by joining the system's text with a check of whether
 * the DLL lies in the program's own folder.
 */
#include "host/win32/load_failure.h"

#include <filesystem>

#include "host/host_texts.h"
#include "host/text_codes.h"
#include "platform/win32/system_message.h"

namespace toran::host {

std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return L".";
    // A cut path returns n equal to the buffer size, so the buffer doubles and the call repeats:
    // 260, 520, 1040. When it fits, n excludes the terminating zero.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return std::filesystem::path(path).parent_path().wstring();
}

std::string LoadFailureText(DWORD code) {
  const std::wstring folder = ProgramFolder();
  const std::string where = WideToUtf8(folder);
  // With ec a failed check throws nothing and counts as not beside.
  std::error_code ec;
  const bool beside =
      std::filesystem::is_regular_file(std::filesystem::path(folder) / L"toran_01_razid.dll", ec);
  std::string out = Say(HostText::kCannotLoadDll, {platform::SystemErrorText(code)});
  // Some of the system's texts name the file as an insert ("%1 is not a valid Win32 application").
  if (const auto insert = out.find("%1"); insert != std::string::npos)
    out.replace(insert, 2, "toran_01_razid.dll");
  switch (code) {
    case ERROR_MOD_NOT_FOUND:
      if (!beside) return out + Say(HostText::kDllNotBeside, {where});
      // The DLL itself is there, so the module not found is one it depends on.
      return out + Say(HostText::kDllNeedsLibrary, {where});
    case ERROR_BAD_EXE_FORMAT:
      return out + Say(HostText::kDllNot32Bit);
    case ERROR_DLL_INIT_FAILED:
      return out + Say(HostText::kDllInitFailed);
    default:
      return out + (beside ? "" : Say(HostText::kDllNotBesideShort, {where}));
  }
}

}  // namespace toran::host
