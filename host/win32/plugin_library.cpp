/*
 * Loads the DLL and fills the export table by name; a lacking export leaves its entry null and is
 * listed, yet Load still succeeds.
 */
#include "host/win32/plugin_library.h"

namespace toran::host {

bool PluginLibrary::Load(DWORD* error) {
  module_.reset(LoadLibraryW(L"toran_01_razid.dll"));
  if (!module_) {
    *error = GetLastError();
    return false;
  }
  const auto find = [this](auto& entry, const char* name) {
    // The cast takes its function type from the table's field.
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
        reinterpret_cast<void*>(GetProcAddress(module_.get(), name)));
    if (entry == nullptr) missing_.push_back(name);
  };
#define TORAN_FIND_EXPORT(name) find(exports_.name, #name);
  TORAN_PLUGIN_EXPORTS(TORAN_FIND_EXPORT)
#undef TORAN_FIND_EXPORT
  return true;
}

}  // namespace toran::host
