#pragma once
// The two controls the common controls lack, as small window classes of this module:
//  - an image: shows a bitmap it does not own (none: the ground colour);
//  - a label: draws its caption in its own colour and font on the ground colour, one line per
//    line break, and sizes itself to its text whenever the caption changes. A line feed, a
//    carriage return, or either pair of them counts as one break.
// And a page: a plain parent on the ground colour.
#include <windows.h>

#include <cstdint>

namespace toran::window {

inline constexpr const wchar_t* kImageClass = L"ToranRazidImage";
inline constexpr const wchar_t* kLabelClass = L"ToranRazidLabel";
inline constexpr const wchar_t* kPageClass = L"ToranRazidPage";

// Registers the three classes for this module; true when all are there.
bool RegisterSimpleControls();

// The bitmap an image shows; the caller keeps it alive while the image shows it.
void SetImageBitmap(HWND image, HBITMAP bitmap);
// The text colour of a label, 0x00BBGGRR.
void SetLabelColour(HWND label, std::uint32_t colour);

// Fills r with the window's ground colour.
void FillGround(HDC dc, const RECT& r);

// Registers a class of this module, replacing a stale registration left by an earlier load of
// the library at another address.
bool EnsureWindowClass(const WNDCLASSEXW& wanted);

}  // namespace toran::window
