#pragma once
// One "key = value" line of a configuration section, as written: its line number, its key and
// its value with the white space around them taken off.
#include <string>

namespace toran::host {

struct SettingLine {
  int line = 0;
  std::string key, value;
};

}  // namespace toran::host
