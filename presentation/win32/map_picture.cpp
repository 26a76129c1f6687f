#include "presentation/win32/map_picture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/win32/unique_handle.h"
#include "presentation/map_tile.h"
#include "presentation/win32/gdi_tile_canvas.h"

namespace toran::presentation {
namespace {

struct MapSize {
  int width, height;
};

std::optional<MapSize> SelectedBitmapSize(HDC map) {
  HGDIOBJ bitmap = GetCurrentObject(map, OBJ_BITMAP);
  BITMAP info{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) return std::nullopt;
  return MapSize{info.bmWidth, std::abs(info.bmHeight)};  // a top-down DIB has a negative height
}

// The part of the tile that lies on the map, in map pixels; computed in 64 bits, since the
// host's point may lie anywhere in the 32-bit range.
struct Overlap {
  int left, top, width, height;
};

std::optional<Overlap> TileOnMap(std::int64_t x, std::int64_t y, int tile_width,
                                 const MapSize& map) {
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t right = std::min<std::int64_t>(x + tile_width, map.width);
  const std::int64_t bottom = std::min<std::int64_t>(y + kTileHeight, map.height);
  if (left >= right || top >= bottom) return std::nullopt;
  return Overlap{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top)};
}

// The work bitmap: a top-down 32-bit DIB, so that it holds every colour exactly whatever the
// map's format (near-white stays apart from the transparent white), with its pixels at hand.
struct WorkBitmap {
  platform::UniqueBitmap bitmap;
  std::uint32_t* pixels = nullptr;  // 0x00RRGGBB, row by row from the top
};

WorkBitmap TrueColourBitmap(HDC dc, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  WorkBitmap work;
  work.bitmap.reset(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (work.bitmap) work.pixels = static_cast<std::uint32_t*>(bits);
  return work;
}

// White is transparent: every white pixel of the tile takes back the map's own colour. Four
// pixels at a time with SSE2, the target's baseline: a pixel-by-pixel loop cost about a tenth
// of the whole call under Wine.
void TakeBackWhite(std::uint32_t* pixels, const std::uint32_t* under, std::size_t count) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i rgb = _mm_set1_epi32(0xFFFFFF);
  for (; i + 4 <= count; i += 4) {
    auto* at = reinterpret_cast<__m128i*>(pixels + i);
    const __m128i pixel = _mm_loadu_si128(at);
    const __m128i map = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
    const __m128i white = _mm_cmpeq_epi32(_mm_and_si128(pixel, rgb), rgb);
    _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(white, map), _mm_andnot_si128(white, pixel)));
  }
#endif
  for (; i < count; ++i)
    if ((pixels[i] & 0xFFFFFF) == 0xFFFFFF) pixels[i] = under[i];
}

bool OnMap(std::int64_t px, std::int64_t py, const MapSize& map) {
  return px >= 0 && py >= 0 && px < map.width && py < map.height;
}

}  // namespace

void DrawMapPicture(const TObjectRec& object, HDC map, int x, int y, bool flag) {
  const auto size = SelectedBitmapSize(map);
  if (!size) return;
  const int width = TileWidth(size->width);
  const auto overlap = TileOnMap(x, y, width, *size);
  if (width <= 0 || !overlap) return;  // nothing of the tile would land on the map
  const int from_x = static_cast<int>(overlap->left - std::int64_t{x});
  const int from_y = static_cast<int>(overlap->top - std::int64_t{y});

  const platform::UniqueDc work_dc(CreateCompatibleDC(map));
  const WorkBitmap work = TrueColourBitmap(work_dc.get(), width, kTileHeight);
  if (!work_dc || work.pixels == nullptr) return;
  const platform::SelectedObject selected(work_dc.get(), work.bitmap.get());

  // The map area under the tile; outside the map the work bitmap holds white, which is never
  // drawn back.
  PatBlt(work_dc.get(), 0, 0, width, kTileHeight, WHITENESS);
  BitBlt(work_dc.get(), from_x, from_y, overlap->width, overlap->height, map, overlap->left,
         overlap->top, SRCCOPY);
  GdiFlush();
  const std::size_t count = static_cast<std::size_t>(width) * kTileHeight;
  const std::vector<std::uint32_t> under(work.pixels, work.pixels + count);

  std::optional<Colour> ground;
  if (kGroundX < width && OnMap(std::int64_t{x} + kGroundX, std::int64_t{y} + kGroundY, *size)) {
    const COLORREF pixel = GetPixel(work_dc.get(), kGroundX, kGroundY);
    if (pixel != CLR_INVALID) ground = pixel;
  }
  {
    GdiTileCanvas canvas(work_dc.get());
    DrawTile(object, flag, ground, canvas);
  }

  // The white pixels take back the map's colours, and the whole area goes back onto the map. A
  // map colour survives its way through 32 bits, so the map keeps its pixels wherever the tile
  // is white.
  GdiFlush();
  TakeBackWhite(work.pixels, under.data(), count);
  BitBlt(map, overlap->left, overlap->top, overlap->width, overlap->height, work_dc.get(), from_x,
         from_y, SRCCOPY);
}

}  // namespace toran::presentation
