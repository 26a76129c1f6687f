#pragma once
// Owners of the Windows handles the control window holds, on the one move-only template of the
// Win32 layer.
#include <windows.h>
// the common controls need windows.h first
#include <commctrl.h>

#include "platform/win32/unique_handle.h"

namespace toran::window {

using platform::SelectedObject;
using platform::UniqueBitmap;
using platform::UniqueBrush;
using platform::UniqueDc;
using platform::UniqueFont;
using UniqueKernelHandle = platform::UniqueHandle<HANDLE, &CloseHandle>;  // threads, events
using UniqueImageList = platform::UniqueHandle<HIMAGELIST, &ImageList_Destroy>;
using UniqueIcon = platform::UniqueHandle<HICON, &DestroyIcon>;

// A window's DC from GetDC, given back with ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// The module these routines belong to: the plug-in DLL, not the host's program.
HINSTANCE ThisModule();

}  // namespace toran::window
