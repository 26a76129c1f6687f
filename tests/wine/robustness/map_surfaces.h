#pragma once
// The host's maps for GetPicture: memory DCs with bitmaps of several sizes and formats selected
// (DIB sections whose pixels the test reads directly, a device-dependent bitmap, and a DC that
// holds only its default 1 x 1 bitmap). Around a call the test compares what the DC has
// selected, its drawing state, and every pixel outside the tile.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/unique_handle.h"

namespace robustness {

struct DcState {
  HGDIOBJ bitmap, font, brush, pen, palette;
  COLORREF text_colour, back_colour;
  int back_mode, rop2, map_mode;
  UINT text_align;
  POINT viewport, window, position;
  RECT clip;
  int clip_kind;
  bool operator==(const DcState&) const;
};
DcState ReadDcState(HDC dc);

class MapSurface {
 public:
  // A DIB section of the given size, bits per pixel and row order, or, for bits 0, a bitmap
  // compatible with the screen.
  MapSurface(std::string name, int width, int height, int bits, bool top_down);
  // A memory DC with its default bitmap only.
  explicit MapSurface(std::string name);
  ~MapSurface();
  MapSurface(const MapSurface&) = delete;
  MapSurface& operator=(const MapSurface&) = delete;

  HDC dc() const { return dc_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  // Fills the map with a pattern of the generator's bytes, so that the tile lands on colours.
  void Paint(std::uint64_t pattern);
  // The pixels' bytes, or nothing for a bitmap the test cannot read directly.
  std::vector<std::uint8_t> Pixels() const;
  // The first pixel outside the tile's area whose bytes differ, as "(x, y)", or empty.
  std::string ChangedOutside(const std::vector<std::uint8_t>& before, std::int64_t tile_x,
                             std::int64_t tile_y) const;

 private:
  std::string name_;
  toran::platform::UniqueDc dc_;
  toran::platform::UniqueBitmap bitmap_;
  HGDIOBJ previous_ = nullptr;
  std::uint8_t* bits_ = nullptr;
  int width_ = 1, height_ = 1, bits_per_pixel_ = 0, stride_ = 0;
  bool top_down_ = true;
};

std::vector<std::unique_ptr<MapSurface>> MakeMapSurfaces();

}  // namespace robustness
