#pragma once
// A 32-bit top-down DIB section selected into a memory DC: the host's map bitmap, and the
// canvas a window's picture is copied into. Saved as a 24-bit BMP file.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win32/unique_handle.h"

namespace toran::host_simulator {

class Dib {
 public:
  Dib(int width, int height);
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  bool ok() const { return bits_ != nullptr; }
  HDC dc() const { return dc_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  // The colour at (x, y) as 0x00RRGGBB.
  std::uint32_t Pixel(int x, int y) const { return bits_[y * width_ + x] & 0xFFFFFF; }

  // Writes a 24-bit bottom-up BMP; false when the file cannot be written, with the system's
  // error code in *error (0 when it gave none).
  bool SaveBmp(const std::wstring& path, DWORD* error = nullptr) const;

 private:
  int width_, height_;
  platform::UniqueDc dc_;
  platform::UniqueBitmap bitmap_;
  std::uint32_t* bits_ = nullptr;
  std::optional<platform::SelectedObject> selected_;  // goes first: the bitmap is put back out
};

}  // namespace toran::host_simulator
