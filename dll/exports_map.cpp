// The map export: draws the object's tile onto the host's map; always -1.
#include "platform/floating_point_scope.h"
#include "host_interface/exports.h"
#include "presentation/win32/map_picture.h"

extern "C" {

std::int32_t TORAN_STDCALL GetPicture(toran::TObjectRec* object, toran::HostMapDc map,
                                      std::int32_t x, std::int32_t y, std::int32_t flag) {
  const toran::platform::DefaultFloatingPointScope fp;
  try {
    // only the flag's lowest byte counts
    if (object != nullptr && map != nullptr)
      toran::presentation::DrawMapPicture(*object, static_cast<HDC>(map), x, y, (flag & 0xFF) != 0);
  } catch (...) {
  }
  return -1;
}

}  // extern "C"
