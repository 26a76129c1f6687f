/*
 * Passes the opening on to TMyForm, with the host's handle as an HWND.
 */
#include "window/win32/control_window.h"

#include "window/win32/my_form.h"

namespace toran::window {

HostWindow OpenControlWindow(HostWindow host, TObjectRec* object) {
  return TMyForm::Open(static_cast<HWND>(host), object);
}

}  // namespace toran::window
