#pragma once
// The control window as the export ShowModalForm opens it.
#include "host_interface/host_messages.h"
#include "host_interface/host_records.h"

namespace toran::window {

// Opens a control window on the object, modeless, and returns its handle; null for a null
// object or when the window cannot be made. host receives WM_FORM_CLOSED when it closes.
HostWindow OpenControlWindow(HostWindow host, TObjectRec* object);

}  // namespace toran::window
