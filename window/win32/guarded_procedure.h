#pragma once
// What every window and subclass procedure of the control window does around its own handling,
// written once. The host's thread enters the plug-in through them as it does through the
// exports, so each runs under the DefaultFloatingPointScope, lets no C++ exception out (a throw
// ends the message with 0), and gives a message its handling leaves alone the system's default
// handling: DefWindowProc, or DefSubclassProc for a subclassed control, whose subclass is
// removed when the control is destroyed.
#include <windows.h>
#include <commctrl.h>

#include <optional>

#include "platform/win32/floating_point_scope.h"

namespace toran::window {

// A handling's answer: the message's result, or nothing for the default handling.
using Handled = std::optional<LRESULT>;

template <Handled (*Handle)(HWND window, UINT message, WPARAM wp, LPARAM lp)>
LRESULT CALLBACK GuardedWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) noexcept {
  const platform::DefaultFloatingPointScope fp;
  try {
    if (const Handled result = Handle(window, message, wp, lp)) return *result;
    return DefWindowProcW(window, message, wp, lp);
  } catch (...) {
    return 0;
  }
}

// data: what the control was subclassed with (Subclass).
template <Handled (*Handle)(HWND control, UINT message, WPARAM wp, LPARAM lp, DWORD_PTR data)>
LRESULT CALLBACK GuardedSubclassProc(HWND control, UINT message, WPARAM wp, LPARAM lp, UINT_PTR,
                                     DWORD_PTR data) noexcept {
  const platform::DefaultFloatingPointScope fp;
  try {
    if (message == WM_NCDESTROY) {
      RemoveWindowSubclass(control, &GuardedSubclassProc<Handle>, 0);
      return DefSubclassProc(control, message, wp, lp);
    }
    if (const Handled result = Handle(control, message, wp, lp, data)) return *result;
    return DefSubclassProc(control, message, wp, lp);
  } catch (...) {
    return 0;
  }
}

// Extends the control by Handle, which gets data with every message. A control extended by two
// handlings runs the later one first.
template <Handled (*Handle)(HWND control, UINT message, WPARAM wp, LPARAM lp, DWORD_PTR data)>
bool Subclass(HWND control, DWORD_PTR data) {
  return SetWindowSubclass(control, &GuardedSubclassProc<Handle>, 0, data) != FALSE;
}

}  // namespace toran::window
