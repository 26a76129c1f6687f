// hold_file PATH SECONDS: another program holding a file, as an editor or a copy in progress
// would: opened with no sharing for SECONDS, so that every other open of it fails meanwhile.
// The end-to-end test holds a schedule file with it.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "platform/win32/unique_handle.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: hold_file PATH SECONDS\n", stderr);
    return 2;
  }
  const toran::platform::UniqueFile file(
      CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    std::fprintf(stderr, "hold_file: cannot open the file (system error %lu)\n", GetLastError());
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(std::wcstod(argv[2], nullptr) * 1000));
  return 0;
}
