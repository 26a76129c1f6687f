#pragma once
// Ownership of Windows handles, every owner of the tree in one place. UniqueHandle<Handle, Close,
// Empty> owns one handle and closes it once, on destruction or reset; it moves and never copies,
// so no handle is closed twice. Empty says which value names no handle: the value the opening
// call gives on failure, so that the owner takes that result as it comes and is empty then.
// SelectedObject puts an object into a DC and selects the previous one back when it goes;
// WindowDc holds a window's DC from GetDC.
#include <windows.h>
// the common controls need windows.h first
#include <commctrl.h>

#include <cstddef>
#include <utility>

namespace toran::platform {

// Most calls that give a handle give null on failure.
struct NullIsEmpty {
  static constexpr std::nullptr_t Value() { return nullptr; }
};
// CreateFileW, CreateNamedPipeW and CreateToolhelp32Snapshot give INVALID_HANDLE_VALUE.
struct InvalidHandleValueIsEmpty {
  static HANDLE Value() { return INVALID_HANDLE_VALUE; }
};

template <typename Handle, auto Close, typename Empty = NullIsEmpty>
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
  explicit operator bool() const { return handle_ != Empty::Value(); }
  Handle release() { return std::exchange(handle_, Empty::Value()); }
  void reset(Handle h = Empty::Value()) {
    if (handle_ != Empty::Value() && handle_ != h) Close(handle_);
    handle_ = h;
  }

 private:
  Handle handle_ = Empty::Value();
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
// Modules: a loaded DLL (LoadLibraryW).
using UniqueModule = UniqueHandle<HMODULE, &FreeLibrary>;
// Kernel objects: threads and events (CreateThread, OpenThread, CreateEventW), null on failure;
// files and pipes (CreateFileW, CreateNamedPipeW) and snapshots (CreateToolhelp32Snapshot),
// INVALID_HANDLE_VALUE on failure.
using UniqueKernelHandle = UniqueHandle<HANDLE, &CloseHandle>;
using UniqueFile = UniqueHandle<HANDLE, &CloseHandle, InvalidHandleValueIsEmpty>;
using UniqueSnapshot = UniqueHandle<HANDLE, &CloseHandle, InvalidHandleValueIsEmpty>;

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
