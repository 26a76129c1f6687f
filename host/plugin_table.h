#pragma once
// The plug-in as a host program sees it: one table of its fourteen exports, each pointer typed
// by the export's own declaration (host_interface/exports.h), so that a table cannot disagree
// with the exports in a calling convention or an argument.
//  - Windows: toran_01_razid.dll loaded by name, as the dispatch program loads it, and every
//    export found by name (PluginExports). An export the DLL lacks stays null and is named in
//    missing(); the host then leaves out what needs it instead of calling it.
//  - natively: the export files linked into the program (dll/, toran_exports), the same code;
//    the two exports that need Windows' window system, GetPicture and ShowModalForm, are null.
#include <string>
#include <vector>

#include "host_interface/exports.h"
#include "host_interface/host_records.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace toran::tools {

struct PluginTable {
  decltype(&::GetDescription) GetDescription = nullptr;
  decltype(&::GetPackCount) GetPackCount = nullptr;
  decltype(&::GetPackDescription) GetPackDescription = nullptr;
  decltype(&::GetExtParamCount) GetExtParamCount = nullptr;
  decltype(&::GetExtParamDescription) GetExtParamDescription = nullptr;
  decltype(&::GetParamCount) GetParamCount = nullptr;
  decltype(&::GetParamDescription) GetParamDescription = nullptr;
  decltype(&::isParamVisible) isParamVisible = nullptr;
  decltype(&::ConvertToOut) ConvertToOut = nullptr;
  decltype(&::ConvertToIn) ConvertToIn = nullptr;
  decltype(&::GetParam) GetParam = nullptr;
  decltype(&::GetParamString) GetParamString = nullptr;
  decltype(&::GetPicture) GetPicture = nullptr;
  decltype(&::ShowModalForm) ShowModalForm = nullptr;
};

#if defined(_WIN32)

class PluginExports : public PluginTable {
 public:
  PluginExports() = default;
  ~PluginExports();
  PluginExports(const PluginExports&) = delete;
  PluginExports& operator=(const PluginExports&) = delete;

  // Loads the DLL by name; false (with the system's error code) when it cannot be loaded.
  bool Load(DWORD* error);

  const std::vector<std::string>& missing() const { return missing_; }

 private:
  template <typename Fn>
  void Find(Fn& fn, const char* name);

  HMODULE module_ = nullptr;
  std::vector<std::string> missing_;
};

#else

// The exports linked into this program.
PluginTable LinkedPluginTable();

#endif

}  // namespace toran::tools
