/*
 * Describes a frame given as hex and, when asked, also feeds it to the plug-in's ConvertToIn on a
 * newly made record to show what the plug-in makes of it. The description is printed first, so it
 * stands even when the plug-in cannot be loaded. Results go to stdout and failures to stderr.
 */
#include "tools/host_simulator/decode_command.h"

#include <cstdio>

#include "device/catalogue.h"
#include "host/frame_decode.h"
#include "host/param_text_list.h"
#include "host/record_changes.h"
#include "host/simulated_object.h"
#include "host/win32/load_failure.h"
#include "host/win32/plugin_library.h"

namespace toran::host_simulator {

using namespace toran::host;
using namespace toran::exchange;

// Returns 2 for unreadable hex, 1 when the plug-in or its ConvertToIn is not to be had, and 0
// otherwise, even when the plug-in refuses the frame.
int RunDecode(const CommandLine& line) {
  const HexInput in = ReadHex(line.hex);
  if (!in.error.empty()) {
    std::fprintf(stderr, "host_simulator decode: %s\n", in.error.c_str());
    return 2;
  }
  std::fputs(toran::host::DecodeFrame(in.bytes, in.said).c_str(), stdout);
  if (!line.through_plugin) return 0;

  toran::host::PluginLibrary plugin;
  DWORD code = 0;
  // The bytes were described: what fails from here is the work, not the command line.
  if (!plugin.Load(&code)) {
    std::fprintf(stderr, "host_simulator decode: %s\n", toran::host::LoadFailureText(code).c_str());
    return 1;
  }
  const PluginTable& exports = plugin.exports();
  if (exports.ConvertToIn == nullptr) {
    std::fprintf(stderr, "host_simulator decode: the DLL has no ConvertToIn\n");
    return 1;
  }
  // A fresh record, as the simulator lays one out before any exchange, commanded as asked.
  toran::host::ObjectConfig config;
  config.name = "decode";
  config.number = 1;
  config.mode = line.mode;
  config.outputs = line.outputs;
  // Captions stay empty when the plug-in does not export GetParamDescription; unlike ConvertToIn,
  // it is optional here.
  std::string captions[24];
  if (exports.GetParamDescription != nullptr)
    for (int i = 0; i < toran::device::kParamCount; ++i)
      captions[i] = exports.GetParamDescription(0, i);
  toran::host::SimulatedObject object(config, config.name, "", captions);
  // Taken after the record is set up and before ConvertToIn, so the commanded mode and outputs do
  // not show up as changes made by the frame.
  const RecordSnapshot before = TakeSnapshot(*object.record());
  const std::uint8_t result = exports.ConvertToIn(object.record(), in.bytes.data(),
                                                  static_cast<std::int32_t>(in.bytes.size()));
  const std::string changes =
      toran::host::DescribeChanges(before, toran::host::TakeSnapshot(*object.record()));
  std::printf("ConvertToIn on a fresh record (commanded mode %d, outputs %d %d %d): %u, %s\n",
              line.mode, line.outputs[0], line.outputs[1], line.outputs[2], result,
              result != 0 ? "taken" : "refused");
  std::printf("changed: %s\n", changes.empty() ? "nothing" : changes.c_str());
  // Rendered from the same record after the call, so the texts show its state with the frame
  // applied.
  std::printf("GetParam texts:\n%s",
              toran::host::ParamTextList(exports, object.record(), "  ").c_str());
  return 0;
}

}  // namespace toran::host_simulator
