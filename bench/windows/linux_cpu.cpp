#include "bench/windows/linux_cpu.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/unique_handle.h"

namespace bench {

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  auto seconds = [](const FILETIME& f) {
    return static_cast<double>(static_cast<std::uint64_t>(f.dwHighDateTime) << 32 |
                               f.dwLowDateTime) /
           1e7;
  };
  return seconds(kernel) + seconds(user);
}

double LinuxProcessCpuSeconds(int pid) {
  const std::wstring path = L"Z:\\proc\\" + std::to_wstring(pid) + L"\\stat";
  const toran::platform::UniqueFile file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return -1;
  char text[1024];
  DWORD read = 0;
  if (!ReadFile(file.get(), text, sizeof text - 1, &read, nullptr) || read == 0) return -1;
  text[read] = '\0';
  // "pid (name) state ppid ...": the fields after the name's closing parenthesis, counted from
  // the state, the third; utime and stime are the 14th and 15th, in clock ticks of 1/100 s.
  const char* at = std::strrchr(text, ')');
  if (at == nullptr) return -1;
  ++at;
  for (int field = 3; field < 14; ++field) {
    at = std::strchr(at + 1, ' ');
    if (at == nullptr) return -1;
  }
  char* end = nullptr;
  const double user = std::strtod(at, &end);
  const double system = std::strtod(end, nullptr);
  return (user + system) / 100.0;
}

}  // namespace bench
