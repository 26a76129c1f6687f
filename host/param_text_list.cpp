/*
 * Builds the parameter list from the export's GetParam, one indented line per index, and gives a
 * single explanatory line instead when that export is null.
 */
#include "host/param_text_list.h"

#include <cstdio>

#include "device/catalogue.h"
#include "host/record_changes.h"
#include "host/text_codes.h"

namespace toran::host {

std::string ParamTextList(const PluginTable& exports, TObjectRec* record,
                          const std::string& indent) {
  if (exports.GetParam == nullptr) return indent + "(the DLL has no GetParam)\n";
  std::string out;
  for (int i = 0; i < device::kParamCount; ++i) {
    char head[40];
    // Index 1 gives " 1 piFault" padded to 19 characters, so the texts line up.
    std::snprintf(head, sizeof head, "%2d %-15s ", i, ParamName(i));
    out += indent + head + Win1251ToUtf8(exports.GetParam(record, 0, i)) + "\n";
  }
  return out;
}

}  // namespace toran::host
