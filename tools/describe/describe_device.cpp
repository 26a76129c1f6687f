// describe_device: loads toran_01_razid.dll by name, as the dispatch program does, and prints
// the device's description: type text, pack caption, external parameter and the 24 parameters
// with their visibility. The DLL's texts are Windows-1251; they are printed as UTF-8.
//   describe_device [--help]
// Exit codes: 0 done, 1 the DLL cannot be loaded or lacks an export, 2 a mistake in the
// command line.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/console_output.h"
#include "host/text_codes.h"
#include "host/win32/load_failure.h"
#include "host/win32/plugin_library.h"

namespace {

using toran::tools::PluginLibrary;
using toran::tools::Win1251ToUtf8;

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
  PluginLibrary plugin;
  DWORD code = 0;
  if (!plugin.Load(&code)) {
    std::fprintf(stderr, "describe_device: %s\n", toran::tools::LoadFailureText(code).c_str());
    return 1;
  }
  // Every description export is needed.
  bool lacks = false;
  for (const char* name :
       {"GetDescription", "GetPackCount", "GetPackDescription", "GetExtParamCount",
        "GetExtParamDescription", "GetParamCount", "GetParamDescription", "isParamVisible"})
    for (const std::string& lacking : plugin.missing())
      if (lacking == name) {
        std::fprintf(stderr, "describe_device: the DLL has no export %s\n", name);
        lacks = true;
      }
  if (lacks) return 1;
  const toran::tools::PluginTable& dll = plugin.exports();
  const auto Utf8 = [](const char* text) { return Win1251ToUtf8(text); };
  const auto description = dll.GetDescription;
  const auto pack_count = dll.GetPackCount;
  const auto pack_description = dll.GetPackDescription;
  const auto ext_count = dll.GetExtParamCount;
  const auto ext_description = dll.GetExtParamDescription;
  const auto param_count = dll.GetParamCount;
  const auto param_description = dll.GetParamDescription;
  const auto visible = dll.isParamVisible;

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
