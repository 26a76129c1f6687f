// The control window's export: it only forwards, and no exception leaves it.
#include "platform/floating_point_scope.h"
#include "host_interface/exports.h"
#include "window/win32/control_window.h"

extern "C" {

toran::HostWindow TORAN_STDCALL ShowModalForm(toran::HostWindow host, toran::TObjectRec* object) {
  const toran::platform::DefaultFloatingPointScope fp;
  try {
    return toran::window::OpenControlWindow(host, object);
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"
