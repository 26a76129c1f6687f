#include "presentation/win32/gdi_tile_canvas.h"

#include <string>

#include "platform/win32/win1251_conversion.h"

namespace toran::presentation {
namespace {

// Font sizes in points become pixel heights at 96 pixels per inch, whatever the screen.
constexpr int kPixelsPerInch = 96;

platform::UniqueFont MakeFont(const wchar_t* face, int points) {
  // Unsmoothed glyphs: a text pixel is exactly its ink, so white letters stay transparent and
  // no half-tone fringe shows round them.
  return platform::UniqueFont(CreateFontW(-MulDiv(points, kPixelsPerInch, 72), 0, 0, 0, FW_BOLD,
                                          FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS,
                                          CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                          DEFAULT_PITCH | FF_SWISS, face));
}

// With the DC's own brush in the colour: no brush is made and deleted for each rectangle.
void Fill(HDC dc, const RECT& r, Colour colour) {
  SetDCBrushColor(dc, colour);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

}  // namespace

GdiTileCanvas::GdiTileCanvas(HDC dc)
    : dc_(dc),
      line_font_(MakeFont(L"MS Sans Serif", 8)),
      number_font_(MakeFont(L"Small Fonts", 6)) {}

HFONT GdiTileCanvas::Font(TileFont font) const {
  return font == TileFont::Line ? line_font_.get() : number_font_.get();
}

// The height of a line of text is the font's cell height, whatever the characters; it is asked
// once per font.
int GdiTileCanvas::TextHeight(TileFont font, std::string_view) {
  int& height = font == TileFont::Line ? line_height_ : number_height_;
  if (height < 0) {
    const platform::SelectedObject selected(dc_, Font(font));
    TEXTMETRICW metrics{};
    height = GetTextMetricsW(dc_, &metrics) ? metrics.tmHeight : 0;
  }
  return height;
}

void GdiTileCanvas::Text(int x, int y, std::string_view text, TileFont font, Colour ink,
                         Colour box) {
  const platform::SelectedObject selected(dc_, Font(font));
  const std::wstring wide = platform::WideFromWin1251(text);
  SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  SetTextColor(dc_, ink);
  SetBkColor(dc_, box);
  SetBkMode(dc_, OPAQUE);  // the box behind the letters, of the text's extent
  TextOutW(dc_, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

void GdiTileCanvas::Rectangle(const TileRect& rect, Colour frame, Colour fill) {
  const RECT outer{rect.left, rect.top, rect.right, rect.bottom};
  Fill(dc_, outer, frame);
  if (frame == fill || rect.right - rect.left <= 2 || rect.bottom - rect.top <= 2) return;
  const RECT inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  Fill(dc_, inner, fill);
}

}  // namespace toran::presentation
