#pragma once
// The 24 texts GetParam gives for an object, one a line, numbered as the host's parameter list
// shows them.
#include <string>

#include "host/plugin_table.h"

namespace toran::host {

std::string ParamTextList(const PluginTable& exports, TObjectRec* record,
                          const std::string& indent);

}  // namespace toran::host
