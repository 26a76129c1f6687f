#pragma once
// Owners of the Windows handles the benchmarks make: move-only, each closes its handle once.
#include <windows.h>

#include <utility>

namespace bench {

template <typename Handle, auto Close, Handle Invalid = Handle{}>
class Unique {
 public:
  Unique() = default;
  explicit Unique(Handle h) : h_(h) {}
  ~Unique() {
    if (h_ != Invalid) Close(h_);
  }
  Unique(Unique&& other) noexcept : h_(std::exchange(other.h_, Invalid)) {}
  Unique& operator=(Unique&& other) noexcept {
    std::swap(h_, other.h_);
    return *this;
  }
  Handle get() const { return h_; }
  explicit operator bool() const { return h_ != Invalid; }

 private:
  Handle h_ = Invalid;
};

inline void CloseFile(HANDLE h) {
  CloseHandle(h);
}
inline void DeleteDc(HDC dc) {
  DeleteDC(dc);
}
inline void DeleteBitmap(HBITMAP b) {
  DeleteObject(b);
}

using UniqueFile = Unique<HANDLE, CloseFile>;
using UniqueDc = Unique<HDC, DeleteDc>;
using UniqueBitmap = Unique<HBITMAP, DeleteBitmap>;

// CreateFileW's result, its failure INVALID_HANDLE_VALUE held as an empty owner.
inline UniqueFile OpenFile(HANDLE h) {
  return UniqueFile(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

// Selects an object into a DC and selects the previous one back when it goes.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() { SelectObject(dc_, previous_); }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace bench
