/*
 * Builds memory DCs over bitmaps of different shapes and finds what a drawing call altered in
 * them. Paint lays down a known background; Pixels and ReadDcState then record the bytes and the
 * DC's state, and after the call ChangedOutside and DcState's comparison are set against those
 * records. The records must be taken after Paint, which rewrites the pixels. Where bits_ is null
 * there are no bytes to read, and the pixel check reports no change.
 */
#include "tests/wine/robustness/map_surfaces.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace robustness {

// Objects are compared by handle, so an equal copy of a font or brush selected in place of the
// first counts as a change.
bool DcState::operator==(const DcState& o) const {
  return bitmap == o.bitmap && font == o.font && brush == o.brush && pen == o.pen &&
         palette == o.palette && text_colour == o.text_colour && back_colour == o.back_colour &&
         back_mode == o.back_mode && rop2 == o.rop2 && map_mode == o.map_mode &&
         text_align == o.text_align && viewport.x == o.viewport.x && viewport.y == o.viewport.y &&
         window.x == o.window.x && window.y == o.window.y && position.x == o.position.x &&
         position.y == o.position.y && EqualRect(&clip, &o.clip) && clip_kind == o.clip_kind;
}

DcState ReadDcState(HDC dc) {
  // Starts from zeros, so a query that fails without writing its point or rectangle leaves a fixed
  // value, not stack contents that would differ between two reads.
  DcState s{};
  s.bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  s.font = GetCurrentObject(dc, OBJ_FONT);
  s.brush = GetCurrentObject(dc, OBJ_BRUSH);
  s.pen = GetCurrentObject(dc, OBJ_PEN);
  s.palette = GetCurrentObject(dc, OBJ_PAL);
  s.text_colour = GetTextColor(dc);
  s.back_colour = GetBkColor(dc);
  s.back_mode = GetBkMode(dc);
  s.rop2 = GetROP2(dc);
  s.map_mode = GetMapMode(dc);
  s.text_align = GetTextAlign(dc);
  GetViewportOrgEx(dc, &s.viewport);
  GetWindowOrgEx(dc, &s.window);
  GetCurrentPositionEx(dc, &s.position);
  s.clip_kind = GetClipBox(dc, &s.clip);
  return s;
}

MapSurface::MapSurface(std::string name, int width, int height, int bits, bool top_down)
    : name_(std::move(name)),
      width_(width),
      height_(height),
      bits_per_pixel_(bits),
      top_down_(top_down) {
  const toran::platform::WindowDc screen(nullptr);
  dc_.reset(CreateCompatibleDC(screen.get()));
  if (bits == 0) {
    // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with it would be monochrome too.
    bitmap_.reset(CreateCompatibleBitmap(screen.get(), width, height));
  } else {
    // A grey colour table serves the 1- and 8-bit formats.
    std::vector<std::uint8_t> info_bytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(info_bytes.data());
    info->bmiHeader.biSize = sizeof info->bmiHeader;
    info->bmiHeader.biWidth = width;
    // A negative height is how a DIB header asks for the top row first in memory.
    info->bmiHeader.biHeight = top_down ? -height : height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<WORD>(bits);
    info->bmiHeader.biCompression = BI_RGB;
    const int colours = bits <= 8 ? 1 << bits : 0;
    for (int i = 0; i < colours; ++i) {
      // At 1 bit the two entries are 0 and 255, black and white; at 8 bits entry i is grey level
      // i.
      const auto grey = static_cast<BYTE>(colours == 2 ? i * 255 : i);
      info->bmiColors[i] = RGBQUAD{grey, grey, grey, 0};
    }
    void* pixels = nullptr;
    bitmap_.reset(CreateDIBSection(dc_.get(), info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    bits_ = static_cast<std::uint8_t*>(pixels);
    // DIB rows are padded to 4 bytes: 201 pixels of 24 bits are 4824 bits, so 4855 / 32 = 151
    // words, or 604 bytes.
    stride_ = (width * bits + 31) / 32 * 4;
  }
  previous_ = SelectObject(dc_.get(), bitmap_.get());
}

MapSurface::MapSurface(std::string name) : name_(std::move(name)) {
  dc_.reset(CreateCompatibleDC(nullptr));
}

MapSurface::~MapSurface() {
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back before
  // the members release their handles.
  if (previous_ != nullptr) SelectObject(dc_.get(), previous_);
}

void MapSurface::Paint(std::uint64_t pattern) {
  // Bands of colours, white among them, so that the tile's ground and text colours vary.
  static constexpr COLORREF kColours[] = {0xFFFFFF, 0x000000, 0x808080, 0x7F7F7F, 0x00C000,
                                          0xFF0000, 0xFFFF00, 0x0000FF, 0xFEFEFE, 0x123456};
  for (int band = 0; band < 8; ++band) {
    const COLORREF colour = kColours[(pattern >> (band * 4)) % std::size(kColours)];
    const toran::platform::UniqueBrush brush(CreateSolidBrush(colour));
    // The extra column keeps each band at least one pixel wide: on a 1-pixel map band 0 would
    // otherwise run from 0 to 0. The next band paints over the overlap.
    RECT r{band * width_ / 8, 0, (band + 1) * width_ / 8 + 1, height_};
    FillRect(dc_.get(), &r, brush.get());
  }
  GdiFlush();
}

std::vector<std::uint8_t> MapSurface::Pixels() const {
  if (bits_ == nullptr) return {};
  // GDI may batch drawing calls, so they are flushed before the section's memory is read directly.
  GdiFlush();
  return {bits_, bits_ + static_cast<std::size_t>(stride_) * height_};
}

std::string MapSurface::ChangedOutside(const std::vector<std::uint8_t>& before, std::int64_t tile_x,
                                       std::int64_t tile_y) const {
  if (bits_ == nullptr) return {};
  GdiFlush();
  // The tile's columns are held in 64 bits, so tile_x + 200 cannot overflow near the 32-bit limit.
  // On a 150-wide map with tile_x -100, columns 0 to 49 are skipped and 50 onwards must be
  // unchanged.
  const std::int64_t tile_width = std::min(200, width_);
  for (int y = 0; y < height_; ++y) {
    // In a bottom-up map of 60 rows and stride 600, y 0 is the last row in memory, at byte 35400.
    const std::size_t row = static_cast<std::size_t>(top_down_ ? y : height_ - 1 - y) * stride_;
    const bool tile_row = y >= tile_y && y < tile_y + 50;
    for (int x = 0; x < width_; ++x) {
      if (tile_row && x >= tile_x && x < tile_x + tile_width) continue;
      bool same;
      if (bits_per_pixel_ >= 8) {
        const std::size_t at = row + static_cast<std::size_t>(x) * (bits_per_pixel_ / 8);
        same = std::memcmp(bits_ + at, before.data() + at, bits_per_pixel_ / 8) == 0;
      } else {
        const std::size_t at = row + static_cast<std::size_t>(x) / 8;
        // The leftmost pixel is the high bit: x 10 is byte 1, mask 0x20.
        const int mask = 0x80 >> (x % 8);
        same = (bits_[at] & mask) == (before[at] & mask);
      }
      if (!same) {
        char at[32];
        std::snprintf(at, sizeof at, "(%d, %d)", x, y);
        return at;
      }
    }
  }
  return {};
}

std::vector<std::unique_ptr<MapSurface>> MakeMapSurfaces() {
  std::vector<std::unique_ptr<MapSurface>> maps;
  maps.push_back(std::make_unique<MapSurface>("32-bit 320 x 120 top-down", 320, 120, 32, true));
  maps.push_back(std::make_unique<MapSurface>("32-bit 150 x 60 bottom-up", 150, 60, 32, false));
  maps.push_back(std::make_unique<MapSurface>("32-bit 1 x 1", 1, 1, 32, true));
  maps.push_back(std::make_unique<MapSurface>("24-bit 201 x 51 bottom-up", 201, 51, 24, false));
  maps.push_back(std::make_unique<MapSurface>("16-bit 400 x 64", 400, 64, 16, true));
  maps.push_back(std::make_unique<MapSurface>("8-bit 77 x 200", 77, 200, 8, false));
  maps.push_back(std::make_unique<MapSurface>("1-bit 130 x 40", 130, 40, 1, true));
  maps.push_back(std::make_unique<MapSurface>("screen-compatible 180 x 70", 180, 70, 0, true));
  maps.push_back(std::make_unique<MapSurface>("memory DC with no bitmap of its own"));
  return maps;
}

}  // namespace robustness
