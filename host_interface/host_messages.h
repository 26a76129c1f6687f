#pragma once
// The window messages between the host, the control window and the window's tick thread, and
// the handle type of the windows they name. The numbers are the host's: it sends and receives
// them as they stand here.

namespace toran {

using HostWindow = void*;  // HWND of the host or of a control window

inline constexpr unsigned kWmParamsTick = 1028;  // WM_USER + 4: refresh now
// WM_USER + 6, both ways: to the control window, close; to the host (wParam the control
// window), this window closes.
inline constexpr unsigned kWmFormClosed = 1030;

}  // namespace toran
