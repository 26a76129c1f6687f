/*
 * Makes a bitmap whose pixels can be both drawn on through a device context and read directly from
 * memory, and writes those pixels to disk. The constructor stops at the first step that fails, and
 * saving refuses a bitmap left incomplete that way.
 */
#include "tools/host_simulator/dib.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace toran::host_simulator {

Dib::Dib(int width, int height) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  dc_.reset(CreateCompatibleDC(nullptr));
  if (!dc_) return;
  void* bits = nullptr;
  bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap_) return;
  selected_.emplace(dc_.get(), bitmap_.get());
  // Set last, so ok() holds only once the DC, the bitmap and the selection are all in place.
  bits_ = static_cast<std::uint32_t*>(bits);
}

bool Dib::SaveBmp(const std::wstring& path, DWORD* error) const {
  const auto failed = [error] {
    if (error != nullptr) *error = GetLastError();
    return false;
  };
  // Clears any older code, so that failed() does not report an error from before this call.
  SetLastError(0);
  if (!ok()) return failed();
  GdiFlush();  // drawing into the section may still be queued
  // BMP rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, stored as 16.
  const int row = (width_ * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width_;
  header.biHeight = height_;  // bottom-up
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(row * height_);
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + header.biSizeImage;

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(_wfopen(path.c_str(), L"wb"), &std::fclose);
  if (!out) return failed();
  bool written = std::fwrite(&file, sizeof file, 1, out.get()) == 1 &&
                 std::fwrite(&header, sizeof header, 1, out.get()) == 1;
  std::vector<std::uint8_t> line(static_cast<std::size_t>(row), 0);
  // Memory holds the top row first and the file the bottom one, so rows go out in reverse.
  for (int y = height_ - 1; y >= 0 && written; --y) {
    for (int x = 0; x < width_; ++x) {
      const std::uint32_t p = bits_[y * width_ + x];
      const auto at = static_cast<std::size_t>(3 * x);
      // Blue, green, red: 0x00112233 is written as 33 22 11.
      line[at] = static_cast<std::uint8_t>(p);
      line[at + 1] = static_cast<std::uint8_t>(p >> 8);
      line[at + 2] = static_cast<std::uint8_t>(p >> 16);
    }
    written = std::fwrite(line.data(), line.size(), 1, out.get()) == 1;
  }
  // Closing flushes buffered data and can fail too, so its result counts; release() prevents a
  // second close.
  if (!written || std::fclose(out.release()) != 0) return failed();
  return true;
}

}  // namespace toran::host_simulator
