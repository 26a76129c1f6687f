#include "window/win32/simple_controls.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/unique_handle.h"
#include "window/control_layout.h"
#include "window/win32/guarded_procedure.h"
#include "window/win32/this_module.h"

namespace toran::window {
namespace {

// Extra window bytes: slot 0 holds the bitmap (image) or font (label), slot 1 the colour.
constexpr int kSlotObject = 0;
// The offset is in bytes: 8 in a 64-bit build, 4 in a 32-bit one. Both slots must fit in the
// two_slots bytes that RegisterSimpleControls reserves.
constexpr int kSlotColour = static_cast<int>(sizeof(LONG_PTR));

// Starts with one empty line, so empty text still gives one. "a\r\nb" gives "a" and "b", since the
// \n is skipped as the pair of the \r; "a\n\nb" gives "a", "" and "b".
std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c != L'\n' && c != L'\r') {
      lines.back() += c;
      continue;
    }
    const wchar_t pair = c == L'\n' ? L'\r' : L'\n';
    if (i + 1 < text.size() && text[i + 1] == pair) ++i;
    lines.emplace_back();
  }
  return lines;
}

std::wstring TextOf(HWND window) {
  // The extra character is room for the terminator; the resize then cuts the text to the count
  // copied, which excludes it.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

HFONT FontOf(HWND label) {
  return reinterpret_cast<HFONT>(GetWindowLongPtrW(label, kSlotObject));
}

// Width is that of the widest line, height is tmHeight times the number of lines: three lines at
// 16 make 48. An empty caption keeps the height of one line. The top left corner stays where it
// was.
void SizeToText(HWND label) {
  platform::WindowDc dc(label);
  if (dc.get() == nullptr) return;
  platform::SelectedObject font(dc.get(), FontOf(label));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.get(), &metrics);
  int width = 0, height = 0;
  for (const std::wstring& line : Lines(TextOf(label))) {
    SIZE extent{};
    GetTextExtentPoint32W(dc.get(), line.c_str(), static_cast<int>(line.size()), &extent);
    width = std::max(width, static_cast<int>(extent.cx));
    height += metrics.tmHeight;
  }
  SetWindowPos(label, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(label, nullptr, TRUE);
}

void PaintLabel(HWND label, HDC dc) {
  RECT client{};
  GetClientRect(label, &client);
  // WM_ERASEBKGND paints nothing for a label, so the ground must be filled here, before the text
  // is drawn over it in transparent mode.
  FillGround(dc, client);
  platform::SelectedObject font(dc, FontOf(label));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, static_cast<COLORREF>(GetWindowLongPtrW(label, kSlotColour)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  int y = 0;
  for (const std::wstring& line : Lines(TextOf(label))) {
    TextOutW(dc, 0, y, line.c_str(), static_cast<int>(line.size()));
    y += metrics.tmHeight;
  }
}

void PaintImage(HWND image, HDC dc) {
  RECT client{};
  GetClientRect(image, &client);
  const auto bitmap = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(image, kSlotObject));
  if (bitmap == nullptr) {
    FillGround(dc, client);
    return;
  }
  platform::UniqueDc source(CreateCompatibleDC(dc));
  if (!source) return;
  // Declared after source, so it is destroyed first, while the memory DC still exists.
  platform::SelectedObject picture(source.get(), bitmap);
  BitBlt(dc, 0, 0, client.right, client.bottom, source.get(), 0, 0, SRCCOPY);
}

template <void (*Paint)(HWND, HDC)>
void OnPaint(HWND window) {
  // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
  PAINTSTRUCT ps{};
  if (HDC dc = BeginPaint(window, &ps)) {
    Paint(window, dc);
    EndPaint(window, &ps);
  }
}

Handled LabelMessage(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProcW(window, message, wp, lp);
      SizeToText(window);
      return r;
    }
    case WM_SETFONT:
      SetWindowLongPtrW(window, kSlotObject, static_cast<LONG_PTR>(wp));
      SizeToText(window);
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(window, kSlotObject);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      OnPaint<PaintLabel>(window);
      return 0;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    default:
      return std::nullopt;
  }
}

Handled ImageMessage(HWND window, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      OnPaint<PaintImage>(window);
      return 0;
    default:
      return std::nullopt;
  }
}

Handled PageMessage(HWND window, UINT message, WPARAM wp, LPARAM) {
  if (message != WM_ERASEBKGND) return std::nullopt;
  RECT client{};
  GetClientRect(window, &client);
  FillGround(reinterpret_cast<HDC>(wp), client);
  return 1;
}

// The class has no background brush, so erasing is left to each procedure. Windows zeroes the
// extra bytes, so a new image has no bitmap and a new label's text is black.
WNDCLASSEXW ClassOf(const wchar_t* name, WNDPROC proc, int extra) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hInstance = ThisModule();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = name;
  return wc;
}

}  // namespace

void FillGround(HDC dc, const RECT& r) {
  SetDCBrushColor(dc, kLavender);
  // The stock DC brush takes its colour from the DC, so there is no brush to create or delete.
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// A class with the same procedure is kept as it is. One with another procedure is unregistered
// first; that fails while a window of the class exists, and then registration fails too and the
// result is false.
bool EnsureWindowClass(const WNDCLASSEXW& wanted) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(wanted.hInstance, wanted.lpszClassName, &existing)) {
    if (existing.lpfnWndProc == wanted.lpfnWndProc) return true;
    UnregisterClassW(wanted.lpszClassName, wanted.hInstance);
  }
  return RegisterClassExW(&wanted) != 0;
}

bool RegisterSimpleControls() {
  const int two_slots = 2 * static_cast<int>(sizeof(LONG_PTR));
  return EnsureWindowClass(ClassOf(kImageClass, &GuardedWindowProc<&ImageMessage>, two_slots)) &&
         EnsureWindowClass(ClassOf(kLabelClass, &GuardedWindowProc<&LabelMessage>, two_slots)) &&
         EnsureWindowClass(ClassOf(kPageClass, &GuardedWindowProc<&PageMessage>, 0));
}

void SetImageBitmap(HWND image, HBITMAP bitmap) {
  SetWindowLongPtrW(image, kSlotObject, reinterpret_cast<LONG_PTR>(bitmap));
  // No erase is needed, as PaintImage redraws the client area itself. The bitmap shown before is
  // not deleted.
  InvalidateRect(image, nullptr, FALSE);
}

void SetLabelColour(HWND label, std::uint32_t colour) {
  SetWindowLongPtrW(label, kSlotColour, static_cast<LONG_PTR>(colour));
  InvalidateRect(label, nullptr, TRUE);
}

}  // namespace toran::window
