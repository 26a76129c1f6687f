#pragma once
// The least a tile costs that is made as the plug-in must make it, anew on every call: the
// memory DC and the 32-bit work bitmap, the copy of the map area into it, the two fonts and the
// tile's texts and rectangles, the copy back, and everything released again.
#include <windows.h>

namespace bench {

// Draws a tile of the given width at (x, y) on the map DC: the name and one more line in the
// line font, the number in the small font, the status square and the output strip.
void DrawTileFloor(HDC map, int x, int y, int width, const wchar_t* name, const wchar_t* line,
                   const wchar_t* number);

}  // namespace bench
