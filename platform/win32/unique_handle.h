#pragma once
// Ownership of Windows handles, every owner of the tree in one place. UniqueHandle<Handle, Close>
// owns one handle and closes it once, on destruction or reset. It moves and never copies, so no
// handle is closed twice. SelectedObject puts an object into a DC and selects the previous one
// back when it goes; WindowDc holds a window's DC from GetDC.
#include <windows.h>
// the common controls need windows.h first
#include <commctrl.h>

#include <utility>

namespace toran::platform {

template <typename Handle, auto Close>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle h) : handle_(h) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  Handle release() { return std::exchange(handle_, nullptr); }
  void reset(Handle h = nullptr) {
    if (handle_ != nullptr && handle_ != h) Close(handle_);
    handle_ = h;
  }

 private:
  Handle handle_ = nullptr;
};

// GDI objects.
using UniqueDc = UniqueHandle<HDC, &DeleteDC>;  // a DC from CreateCompatibleDC
using UniqueBitmap = UniqueHandle<HBITMAP, &DeleteObject>;
using UniqueFont = UniqueHandle<HFONT, &DeleteObject>;
using UniqueBrush = UniqueHandle<HBRUSH, &DeleteObject>;
using UniquePen = UniqueHandle<HPEN, &DeleteObject>;
using UniqueRegion = UniqueHandle<HRGN, &DeleteObject>;
// User objects and the common controls'.
using UniqueIcon = UniqueHandle<HICON, &DestroyIcon>;
using UniqueImageList = UniqueHandle<HIMAGELIST, &ImageList_Destroy>;
// Kernel objects: threads and events (CreateThread, CreateEventW).
using UniqueKernelHandle = UniqueHandle<HANDLE, &CloseHandle>;

// An object selected into a DC for the length of a scope; the DC's previous object is selected
// back before the object itself may be deleted.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  ~SelectedObject() {
    if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A window's DC from GetDC (the screen's for a null window), given back with ReleaseDC.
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

}  // namespace toran::platform
