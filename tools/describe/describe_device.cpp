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
#include "tools/describe/describe_texts.h"

namespace {

using toran::describe::DescribeText;
using toran::host::PluginLibrary;
using toran::host::Say;
using toran::host::Win1251ToUtf8;

// text padded with spaces to width characters (UTF-8: a Russian letter is two bytes, one
// character), as printf's %-8s pads an English word.
std::string Padded(std::string text, std::size_t width) {
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  if (characters < width) text.append(width - characters, ' ');
  return text;
}

int Describe(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(Say(DescribeText::kUsage).c_str(), stdout);
    return 0;
  }
  if (argc > 1) {
    std::fprintf(stderr, "describe_device: %s\n%s",
                 Say(DescribeText::kUnknownArgument, {argv[1]}).c_str(),
                 Say(DescribeText::kUsage).c_str());
    return 2;
  }
  PluginLibrary plugin;
  DWORD code = 0;
  if (!plugin.Load(&code)) {
    std::fprintf(stderr, "describe_device: %s\n", toran::host::LoadFailureText(code).c_str());
    return 1;
  }
  // Every description export is needed.
  bool lacks = false;
  for (const char* name :
       {"GetDescription", "GetPackCount", "GetPackDescription", "GetExtParamCount",
        "GetExtParamDescription", "GetParamCount", "GetParamDescription", "isParamVisible"})
    for (const std::string& lacking : plugin.missing())
      if (lacking == name) {
        std::fprintf(stderr, "describe_device: %s\n", Say(DescribeText::kNoExport, {name}).c_str());
        lacks = true;
      }
  if (lacks) return 1;
  const toran::host::PluginTable& dll = plugin.exports();
  const auto Utf8 = [](const char* text) { return Win1251ToUtf8(text); };
  const auto description = dll.GetDescription;
  const auto pack_count = dll.GetPackCount;
  const auto pack_description = dll.GetPackDescription;
  const auto ext_count = dll.GetExtParamCount;
  const auto ext_description = dll.GetExtParamDescription;
  const auto param_count = dll.GetParamCount;
  const auto param_description = dll.GetParamDescription;
  const auto visible = dll.isParamVisible;

  std::printf("%s\n", Say(DescribeText::kDeviceType, {Utf8(description())}).c_str());
  for (int e = 0; e < ext_count(); ++e)
    std::printf("%s\n",
                Say(DescribeText::kExternalParameter, {std::to_string(e), Utf8(ext_description(e))})
                    .c_str());
  const std::string shown[2] = {Say(DescribeText::kHidden), Say(DescribeText::kVisible)};
  for (int p = 0; p < pack_count(); ++p) {
    std::printf("%s\n", Say(DescribeText::kPack, {std::to_string(p), Utf8(pack_description(p)),
                                                  std::to_string(param_count(p))})
                            .c_str());
    for (int i = 0; i < param_count(p); ++i)
      std::printf("  %2d  %s %s\n", i, Padded(shown[visible(p, i) ? 1 : 0], 8).c_str(),
                  Utf8(param_description(p, i)).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const toran::host::Utf8Console console;
  return Describe(argc, argv);
}
