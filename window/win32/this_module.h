#pragma once
// The module the control window's routines belong to: the plug-in DLL, not the host's program.
// Its resources, its window classes and its child windows are the DLL's.
#include <windows.h>

namespace toran::window {

HINSTANCE ThisModule();

}  // namespace toran::window
