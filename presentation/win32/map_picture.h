#pragma once
// The object's tile drawn onto the host's map. The map arrives as a memory device context in
// which the host's map bitmap is selected; the tile's width follows that bitmap's width.
#include <windows.h>

#include "host_interface/host_records.h"

namespace toran::presentation {

// Composes the tile of the object on a work bitmap copied from the map area at (x, y), and
// draws it back leaving out every white pixel, only where the tile lies inside the map. Reads
// the record, writes nothing into it; draws nothing when map holds no bitmap.
void DrawMapPicture(const TObjectRec& object, HDC map, int x, int y, bool flag);

}  // namespace toran::presentation
