/*
 * Paints one tile off screen: the map area is copied into a memory bitmap, texts and rectangles
 * are drawn over it, and the whole is copied back, so pixels nothing was drawn on keep the map's
 * content.
 */
#include "bench/windows/tile_floor.h"

#include <cwchar>

#include "platform/win32/unique_handle.h"

namespace bench {
namespace {

using toran::platform::SelectedObject;
using toran::platform::UniqueBitmap;
using toran::platform::UniqueDc;
using toran::platform::UniqueFont;

UniqueFont Font(const wchar_t* face, int points) {
  // A negative height asks for the character height without internal leading: 8 points give -11
  // pixels, 6 points -8.
  return UniqueFont(CreateFontW(-MulDiv(points, 96, 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                                RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, face));
}

void Text(HDC dc, int x, int y, const wchar_t* text, COLORREF ink, COLORREF box) {
  SetTextColor(dc, ink);
  SetBkColor(dc, box);
  TextOutW(dc, x, y, text, static_cast<int>(std::wcslen(text)));
}

// A rectangle in one colour with the DC's own brush: no brush is made.
void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

}  // namespace

void DrawTileFloor(HDC map, int x, int y, int width, const wchar_t* name, const wchar_t* line,
                   const wchar_t* number) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -50;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const UniqueDc dc(CreateCompatibleDC(map));
  const UniqueBitmap work(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // Declared after the DC and the bitmap, so it is destroyed before either of them.
  const SelectedObject work_selected(dc.get(), work.get());
  BitBlt(dc.get(), 0, 0, width, 50, map, x, y, SRCCOPY);

  const UniqueFont line_font = Font(L"MS Sans Serif", 8);
  const UniqueFont number_font = Font(L"Small Fonts", 6);
  SetBkMode(dc.get(), OPAQUE);
  {
    const SelectedObject selected(dc.get(), line_font.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    Text(dc.get(), 21, -2, name, 0x000000, 0xFFFFFF);
    // The second line starts one pixel inside the first one's cell: a text height of 13 puts it at
    // y = 10.
    Text(dc.get(), 21, -2 + metrics.tmHeight - 1, line, 0x0000FF, 0xFFFFFF);
  }
  Fill(dc.get(), 0, 0, 19, 19, 0xFEFEFE);
  // FillRect leaves out the right and bottom edges, so a one-pixel frame of the first fill
  // remains.
  Fill(dc.get(), 1, 1, 18, 18, 0x00C000);
  {
    const SelectedObject selected(dc.get(), number_font.get());
    Text(dc.get(), 1, 1, number, 0xFFFFFF, 0x00C000);
  }
  // Drawn after the number, so the strip covers whatever of its box reaches rows 12 to 17.
  Fill(dc.get(), 1, 12, 18, 18, 0x000000);
  BitBlt(map, x, y, width, 50, dc.get(), 0, 0, SRCCOPY);
}

}  // namespace bench
