#include "host/win32/load_failure.h"

#include <filesystem>

#include "host/text_codes.h"
#include "host/win32/system_message.h"

namespace toran::tools {

std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return L".";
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
  std::error_code ec;
  const bool beside =
      std::filesystem::is_regular_file(std::filesystem::path(folder) / L"toran_01_razid.dll", ec);
  std::string out = "cannot load toran_01_razid.dll: " + SystemErrorText(code);
  // Some of the system's texts name the file as an insert ("%1 is not a valid Win32 application").
  if (const auto insert = out.find("%1"); insert != std::string::npos)
    out.replace(insert, 2, "toran_01_razid.dll");
  switch (code) {
    case ERROR_MOD_NOT_FOUND:
      if (!beside)
        return out + "; it is not beside this program (" + where +
               "): put toran_01_razid.dll there, as in the release archive";
      return out + "; the DLL is in " + where +
             ", but a system library it needs is missing: it needs only kernel32, user32, gdi32, "
             "comctl32 and msvcrt";
    case ERROR_BAD_EXE_FORMAT:
      return out +
             "; the toran_01_razid.dll found is not a 32-bit Windows DLL (a 64-bit build "
             "or a damaged file): use the one of the release archive";
    case ERROR_DLL_INIT_FAILED:
      return out + "; the DLL refused to start in this process";
    default:
      return out + (beside ? "" : "; it is not beside this program (" + where + ")");
  }
}

}  // namespace toran::tools
