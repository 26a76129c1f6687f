/*
 * Fills the table of plug-in exports in a way chosen at compile time: on Windows by loading the
 * DLL and looking up each name, elsewhere from the addresses of functions linked into the program.
 * The Windows object holds the module handle until it is destroyed, and the pointers it found rely
 * on that handle.
 */
#include "host/plugin_table.h"

namespace toran::tools {

#if defined(_WIN32)

// Pointers copied out of the table must not be called once this has run, since the DLL may then be
// unloaded.
PluginExports::~PluginExports() {
  if (module_ != nullptr) FreeLibrary(module_);
}

// The type of the table's field sets the cast; a failed lookup stores null and notes the name in
// missing_.
template <typename Fn>
void PluginExports::Find(Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  if (fn == nullptr) missing_.push_back(name);
}

// False only when the DLL itself does not load; absent exports still give true, so a caller has to
// look at missing_ or test each pointer.
bool PluginExports::Load(DWORD* error) {
  module_ = LoadLibraryW(L"toran_01_razid.dll");
  // The error code is read at once, before another system call can replace it.
  if (module_ == nullptr) {
    *error = GetLastError();
    return false;
  }
  Find(GetDescription, "GetDescription");
  Find(GetPackCount, "GetPackCount");
  Find(GetPackDescription, "GetPackDescription");
  Find(GetExtParamCount, "GetExtParamCount");
  Find(GetExtParamDescription, "GetExtParamDescription");
  Find(GetParamCount, "GetParamCount");
  Find(GetParamDescription, "GetParamDescription");
  Find(isParamVisible, "isParamVisible");
  Find(ConvertToOut, "ConvertToOut");
  Find(ConvertToIn, "ConvertToIn");
  Find(GetParam, "GetParam");
  Find(GetParamString, "GetParamString");
  Find(GetPicture, "GetPicture");
  Find(ShowModalForm, "ShowModalForm");
  return true;
}

#else

PluginTable LinkedPluginTable() {
  PluginTable t;
  t.GetDescription = &::GetDescription;
  t.GetPackCount = &::GetPackCount;
  t.GetPackDescription = &::GetPackDescription;
  t.GetExtParamCount = &::GetExtParamCount;
  t.GetExtParamDescription = &::GetExtParamDescription;
  t.GetParamCount = &::GetParamCount;
  t.GetParamDescription = &::GetParamDescription;
  t.isParamVisible = &::isParamVisible;
  t.ConvertToOut = &::ConvertToOut;
  t.ConvertToIn = &::ConvertToIn;
  t.GetParam = &::GetParam;
  t.GetParamString = &::GetParamString;
  return t;  // GetPicture and ShowModalForm need Windows' window system: null
}

#endif

}  // namespace toran::tools
