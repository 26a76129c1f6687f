#include "host/plugin_table.h"

namespace toran::tools {

PluginExports::~PluginExports() {
  if (module_ != nullptr) FreeLibrary(module_);
}

template <typename Fn>
void PluginExports::Find(Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  if (fn == nullptr) missing_.push_back(name);
}

bool PluginExports::Load(DWORD* error) {
  module_ = LoadLibraryW(L"toran_01_razid.dll");
  if (module_ == nullptr) {
    *error = GetLastError();
    return false;
  }
  Find(GetParamDescription, "GetParamDescription");
  Find(ConvertToOut, "ConvertToOut");
  Find(ConvertToIn, "ConvertToIn");
  Find(GetParam, "GetParam");
  Find(GetParamString, "GetParamString");
  Find(GetPicture, "GetPicture");
  Find(ShowModalForm, "ShowModalForm");
  return true;
}

}  // namespace toran::tools
