#pragma once
// The process's kernel handles and GDI objects, counted one by one, since Wine answers 0 to
// GetProcessHandleCount and GetGuiResources. Kernel handles: Wine hands out handle values
// 4, 8, 12, ... from the lowest free one, so every multiple of 4 up to 65536 is asked with
// GetHandleInformation, which succeeds for a live handle only. GDI objects: Wine's GDI handle
// is an index into its shared handle table in the low 16 bits, and a value whose high 16 bits
// are 0 names the entry of that index whatever its generation, so GetObjectType of each index
// 0 to 65535 gives the type of the live object there, or 0. On Windows, where these probes find
// nothing, GetGuiResources serves for the GDI count.
#include <windows.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace robustness {

struct ResourceCounts {
  std::set<std::uintptr_t> kernel_handles;  // handle values
  std::map<DWORD, int> gdi_by_type;         // OBJ_DC, OBJ_BITMAP, OBJ_FONT, ...
  DWORD gdi_reported = 0;                   // GetGuiResources(GR_GDIOBJECTS), 0 under Wine

  static ResourceCounts Take();
  int gdi_total() const;
  // What differs, as a line per kind, or empty when the two counts agree.
  static std::string Difference(const ResourceCounts& before, const ResourceCounts& after);
};

}  // namespace robustness
