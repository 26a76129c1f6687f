#pragma once
// The exports the benchmarks call, found by name in toran_01_razid.dll loaded from the
// program's folder, as the dispatch program loads it, and called as stdcall functions.
#include <windows.h>

#include "host_interface/exports.h"

namespace bench {

struct PluginExports {
  decltype(&::ConvertToOut) ConvertToOut = nullptr;
  decltype(&::ConvertToIn) ConvertToIn = nullptr;
  decltype(&::GetParam) GetParam = nullptr;
  decltype(&::GetPicture) GetPicture = nullptr;
};

class PluginLibrary {
 public:
  PluginLibrary();
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool loaded() const { return module_ != nullptr; }
  // Exports that the DLL does not (yet) have are null.
  const PluginExports& exports() const { return exports_; }

 private:
  HMODULE module_;
  PluginExports exports_;
};

}  // namespace bench
