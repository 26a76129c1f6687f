#pragma once
// The Windows test host's view of the plug-in: the DLL loaded by name with LoadLibrary, as the
// dispatch program loads it, its exports found with GetProcAddress, and every call made through
// a thunk that measures how many argument bytes the callee removed from the stack (a stdcall
// export removes all of them, a cdecl one none).
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace wine_host {

struct CallOutcome {
  std::uint32_t eax = 0;
  std::uint32_t edx = 0;
  std::int32_t removed = 0;  // argument bytes the callee took off the stack
};

// Pushes the 32-bit words right to left (words[0] ends up at the lowest address), calls fn and
// reports its result registers and the bytes it removed.
CallOutcome CallMeasured(FARPROC fn, const std::vector<std::uint32_t>& words);

// Words of a double argument, in memory order.
inline std::vector<std::uint32_t> DoubleWords(double v) {
  std::uint32_t w[2];
  static_assert(sizeof w == sizeof v);
  std::memcpy(w, &v, sizeof v);
  return {w[0], w[1]};
}

inline std::uint32_t Word(const void* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}
inline std::uint32_t Word(std::int32_t v) {
  return static_cast<std::uint32_t>(v);
}

class PluginLibrary {
 public:
  PluginLibrary() : module_(LoadLibraryW(L"toran_01_razid.dll")) {}
  ~PluginLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool loaded() const { return module_ != nullptr; }
  HMODULE module() const { return module_; }
  FARPROC Export(const char* name) const { return GetProcAddress(module_, name); }

  // Calls an export with 32-bit argument words; the test checks removed against the words given.
  CallOutcome Call(const char* name, const std::vector<std::uint32_t>& words) const {
    return CallMeasured(Export(name), words);
  }

 private:
  HMODULE module_;
};

}  // namespace wine_host
