#pragma once
// Owners of the Windows handles the benchmarks make, on the Win32 layer's one move-only
// template: each closes its handle once.
#include <windows.h>

#include "platform/win32/unique_handle.h"

namespace bench {

using toran::platform::SelectedObject;
using toran::platform::UniqueBitmap;
using toran::platform::UniqueDc;
using UniqueFile = toran::platform::UniqueHandle<HANDLE, &CloseHandle>;

// CreateFileW's result, its failure INVALID_HANDLE_VALUE held as an empty owner.
inline UniqueFile OpenFile(HANDLE h) {
  return UniqueFile(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

}  // namespace bench
