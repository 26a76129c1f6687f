#pragma once
// STAND-IN until the gateway's host loop is merged: only the kept line of [gateway] that the
// MQTT settings read. The host loop's own gateway_config.h replaces this file.
#include <string>

namespace toran::gateway {

struct SettingLine {
  int line;
  std::string key, value;
};

}  // namespace toran::gateway
