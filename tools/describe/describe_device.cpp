// describe_device: loads toran_01_razid.dll by name, as the dispatch program does, and prints
// the device's description: type text, pack caption, external parameter and the 24 parameters
// with their visibility. The DLL's texts are Windows-1251; they are printed as UTF-8.
//   describe_device [--help]
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/unique_handle.h"
#include "tools/console/console_output.h"
#include "tools/host_simulator/load_failure.h"

namespace {

using TextFn = const char*(__stdcall*)();
using CountFn = std::int32_t(__stdcall*)();
using TextOfFn = const char*(__stdcall*)(std::int32_t);
using CountOfFn = std::int32_t(__stdcall*)(std::int32_t);
using TextOf2Fn = const char*(__stdcall*)(std::int32_t, std::int32_t);
using CountOf2Fn = std::int32_t(__stdcall*)(std::int32_t, std::int32_t);

std::string Utf8(const char* win1251) {
  const int wide_length = MultiByteToWideChar(1251, 0, win1251, -1, nullptr, 0);
  std::wstring wide(wide_length, L'\0');
  MultiByteToWideChar(1251, 0, win1251, -1, wide.data(), wide_length);
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out.data(), length, nullptr, nullptr);
  out.resize(length > 0 ? length - 1 : 0);
  return out;
}

template <typename Fn>
Fn Find(HMODULE dll, const char* name, bool* missing) {
  FARPROC p = GetProcAddress(dll, name);
  if (p == nullptr) {
    std::fprintf(stderr, "describe_device: the DLL has no export %s\n", name);
    *missing = true;
  }
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
}

constexpr char kUsage[] =
    "usage: describe_device [--help]\n"
    "  loads toran_01_razid.dll from its folder or the DLL search path and prints the\n"
    "  device's type text, its pack, its external parameter and its 24 parameters with\n"
    "  their visibility, as the description exports give them\n"
    "exit codes: 0 done; 1 the DLL could not be loaded or lacks an export; 2 a mistake in\n"
    "            the command line\n";

int Describe(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "describe_device: %s: unknown argument\n%s", argv[1], kUsage);
    return 2;
  }
  const toran::platform::UniqueHandle<HMODULE, &FreeLibrary> library(
      LoadLibraryW(L"toran_01_razid.dll"));
  const HMODULE dll = library.get();
  if (dll == nullptr) {
    std::fprintf(stderr, "describe_device: %s\n",
                 toran::tools::LoadFailureText(GetLastError()).c_str());
    return 1;
  }
  bool missing = false;
  auto description = Find<TextFn>(dll, "GetDescription", &missing);
  auto pack_count = Find<CountFn>(dll, "GetPackCount", &missing);
  auto pack_description = Find<TextOfFn>(dll, "GetPackDescription", &missing);
  auto ext_count = Find<CountFn>(dll, "GetExtParamCount", &missing);
  auto ext_description = Find<TextOfFn>(dll, "GetExtParamDescription", &missing);
  auto param_count = Find<CountOfFn>(dll, "GetParamCount", &missing);
  auto param_description = Find<TextOf2Fn>(dll, "GetParamDescription", &missing);
  auto visible = Find<CountOf2Fn>(dll, "isParamVisible", &missing);
  if (missing) return 1;

  std::printf("Device type: %s\n", Utf8(description()).c_str());
  for (int e = 0; e < ext_count(); ++e)
    std::printf("External parameter %d: %s\n", e, Utf8(ext_description(e)).c_str());
  for (int p = 0; p < pack_count(); ++p) {
    std::printf("Pack %d: %s, %d parameters\n", p, Utf8(pack_description(p)).c_str(),
                param_count(p));
    for (int i = 0; i < param_count(p); ++i)
      std::printf("  %2d  %-8s %s\n", i, visible(p, i) ? "visible" : "hidden",
                  Utf8(param_description(p, i)).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const toran::tools::Utf8Console console;
  return Describe(argc, argv);
}
