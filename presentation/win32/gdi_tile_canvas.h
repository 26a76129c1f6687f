#pragma once
// The tile's canvas on a GDI device context (the work bitmap's). Texts arrive in Windows-1251
// and are drawn through the wide API after an explicit conversion from that code page.
#include <windows.h>

#include "platform/win32/unique_handle.h"
#include "presentation/tile_canvas.h"

namespace toran::presentation {

class GdiTileCanvas final : public TileCanvas {
 public:
  explicit GdiTileCanvas(HDC dc);

  int TextHeight(TileFont font, std::string_view text) override;
  void Text(int x, int y, std::string_view text, TileFont font, Colour ink, Colour box) override;
  void Rectangle(const TileRect& rect, Colour frame, Colour fill) override;

 private:
  HFONT Font(TileFont font) const;

  HDC dc_;  // not ours: the caller keeps it until the canvas is gone
  platform::UniqueFont line_font_, number_font_;
  int line_height_ = -1, number_height_ = -1;  // not yet asked
};

}  // namespace toran::presentation
