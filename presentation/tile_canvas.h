#pragma once
// The drawing surface of the map tile, in the tile's own pixels (0, 0 is its top-left corner).
// The tile's rules draw through it; the Windows build draws with GDI on a work bitmap, the
// native tests record the calls.
#include <cstdint>
#include <string_view>

namespace toran::presentation {

using Colour = std::uint32_t;  // 0x00BBGGRR, as the host's colours and GDI's COLORREF

// Left, top, right, bottom; the right and bottom edges are not included.
struct TileRect {
  int left, top, right, bottom;
  friend bool operator==(const TileRect&, const TileRect&) = default;
};

enum class TileFont {
  Line,    // the text lines: a sans-serif face, 8 points, bold
  Number,  // the object's number: a small face, 6 points, bold
};

class TileCanvas {
 public:
  // The height in pixels of text drawn in font.
  virtual int TextHeight(TileFont font, std::string_view text) = 0;
  // Windows-1251 text with its top-left corner at (x, y), in ink, on a box of the text's
  // extent filled with box.
  virtual void Text(int x, int y, std::string_view text, TileFont font, Colour ink, Colour box) = 0;
  // The rectangle filled with fill inside a 1-pixel frame of frame.
  virtual void Rectangle(const TileRect& rect, Colour frame, Colour fill) = 0;

 protected:
  ~TileCanvas() = default;
};

}  // namespace toran::presentation
