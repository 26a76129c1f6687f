/*
 * Counts the process's open kernel handles and GDI objects by probing handle values, and describes
 * how two such counts differ. Take opens nothing itself, so calling it does not disturb what it
 * measures. Difference compares two results of Take and gives an empty string when they agree.
 */
#include "tests/wine/robustness/resource_counts.h"

namespace robustness {
namespace {

const char* GdiTypeName(DWORD type) {
  switch (type) {
    case OBJ_PEN:
      return "pen";
    case OBJ_BRUSH:
      return "brush";
    case OBJ_DC:
      return "DC";
    case OBJ_PAL:
      return "palette";
    case OBJ_FONT:
      return "font";
    case OBJ_BITMAP:
      return "bitmap";
    case OBJ_REGION:
      return "region";
    case OBJ_MEMDC:
      return "memory DC";
    case OBJ_EXTPEN:
      return "extended pen";
    default:
      return "other GDI object";
  }
}

}  // namespace

ResourceCounts ResourceCounts::Take() {
  ResourceCounts counts;
  // Kernel handle values are multiples of 4, and 0 is not a handle. The query succeeds only for an
  // open one.
  for (std::uintptr_t value = 4; value <= 65536; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
      counts.kernel_handles.insert(value);
  }
  // Tries each 16-bit index with the upper half of the handle zero; a type of 0 means no object
  // there.
  for (std::uintptr_t index = 0; index <= 0xFFFF; ++index)
    if (const DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(index)); type != 0)
      ++counts.gdi_by_type[type];
  // The system's own total is kept beside the probed one and compared separately.
  counts.gdi_reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  return counts;
}

int ResourceCounts::gdi_total() const {
  int total = 0;
  for (const auto& [type, n] : gdi_by_type) total += n;
  return total;
}

std::string ResourceCounts::Difference(const ResourceCounts& before, const ResourceCounts& after) {
  std::string text;
  for (std::uintptr_t h : after.kernel_handles)
    if (!before.kernel_handles.contains(h)) text += "kernel handle " + std::to_string(h) + " new\n";
  for (std::uintptr_t h : before.kernel_handles)
    if (!after.kernel_handles.contains(h)) text += "kernel handle " + std::to_string(h) + " gone\n";
  // Types from both sides are merged, so one found only before or only after is still listed, with
  // 0 for the side that lacks it: "brush: 0 before, 2 after".
  std::set<DWORD> types;
  for (const auto& [type, n] : before.gdi_by_type) types.insert(type);
  for (const auto& [type, n] : after.gdi_by_type) types.insert(type);
  for (DWORD type : types) {
    const int was = before.gdi_by_type.contains(type) ? before.gdi_by_type.at(type) : 0;
    const int is = after.gdi_by_type.contains(type) ? after.gdi_by_type.at(type) : 0;
    if (was != is)
      text += std::string(GdiTypeName(type)) + ": " + std::to_string(was) + " before, " +
              std::to_string(is) + " after\n";
  }
  if (before.gdi_reported != after.gdi_reported)
    text += "GetGuiResources: " + std::to_string(before.gdi_reported) + " before, " +
            std::to_string(after.gdi_reported) + " after\n";
  return text;
}

}  // namespace robustness
