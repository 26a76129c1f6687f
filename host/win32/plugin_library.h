#pragma once
// toran_01_razid.dll loaded by name, as the dispatch program loads it (from the program's
// folder, then the DLL search path), its exports found by name into one PluginTable. The DLL
// stays loaded while this object lives.
#include <windows.h>

#include <string>
#include <vector>

#include "host/plugin_table.h"
#include "platform/win32/unique_handle.h"

namespace toran::host {

class PluginLibrary {
 public:
  PluginLibrary() = default;
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // Loads the DLL; false, with the system's error code, when it cannot be loaded.
  bool Load(DWORD* error);
  bool loaded() const { return static_cast<bool>(module_); }

  const PluginTable& exports() const { return exports_; }
  // The exports the DLL lacks, by name.
  const std::vector<std::string>& missing() const { return missing_; }

 private:
  platform::UniqueModule module_;
  PluginTable exports_;
  std::vector<std::string> missing_;
};

}  // namespace toran::host
