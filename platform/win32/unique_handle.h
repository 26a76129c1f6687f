#pragma once
// Ownership of Windows handles: UniqueHandle<Handle, Close> owns one handle and closes it once,
// on destruction or reset. It moves and never copies, so no handle is closed twice.
// SelectedObject puts an object into a DC and selects the previous one back when it goes.
#include <windows.h>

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

using UniqueDc = UniqueHandle<HDC, &DeleteDC>;  // a DC from CreateCompatibleDC
using UniqueBitmap = UniqueHandle<HBITMAP, &DeleteObject>;
using UniqueFont = UniqueHandle<HFONT, &DeleteObject>;
using UniqueBrush = UniqueHandle<HBRUSH, &DeleteObject>;
using UniquePen = UniqueHandle<HPEN, &DeleteObject>;
using UniqueRegion = UniqueHandle<HRGN, &DeleteObject>;
using UniqueModule = UniqueHandle<HMODULE, &FreeLibrary>;  // a loaded DLL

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

}  // namespace toran::platform
