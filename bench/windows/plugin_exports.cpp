/*
 * Loads the DLL for as long as the object lives and looks its exports up by name, so the pointers
 * must not outlive the object.
 */
#include "bench/windows/plugin_exports.h"

namespace bench {
namespace {

template <typename Fn>
void Find(HMODULE module, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

PluginLibrary::PluginLibrary() : module_(LoadLibraryW(L"toran_01_razid.dll")) {
  // With no module every export stays null.
  if (module_ == nullptr) return;
  Find(module_, "ConvertToOut", exports_.ConvertToOut);
  Find(module_, "ConvertToIn", exports_.ConvertToIn);
  Find(module_, "GetParam", exports_.GetParam);
  Find(module_, "GetPicture", exports_.GetPicture);
}

PluginLibrary::~PluginLibrary() {
  if (module_ != nullptr) FreeLibrary(module_);
}

}  // namespace bench
