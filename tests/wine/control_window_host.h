#pragma once
// A test host for the control window, run like the dispatch program: one user-interface thread
// with a message loop, a host window that receives WM_FORM_CLOSED, the DLL loaded by name, and
// real input (SendInput) delivered to the controls.
#include <windows.h>
// after windows.h
#include <commctrl.h>
#include <tlhelp32.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host_interface/host_messages.h"
#include "platform/win32/unique_handle.h"
#include "tests/wine/plugin_library.h"
#include "window/control_layout.h"

namespace wine_host {

// The host's window: it records the wParam of every WM_FORM_CLOSED it is sent, and destroys
// that window then when asked to.
class HostWindow {
 public:
  HostWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HostWindow::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ControlWindowTestHost";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, wc.lpszClassName, L"host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, wc.hInstance, this);
  }
  ~HostWindow() { DestroyWindow(window_); }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  HWND get() const { return window_; }
  std::vector<HWND> closed;  // wParam of each WM_FORM_CLOSED, in order
  bool form_alive_when_told = false;
  bool destroy_when_told = false;  // a host that destroys the control window as it is told

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_NCCREATE)
      SetWindowLongPtrW(
          w, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (m == toran::kWmFormClosed && self != nullptr) {
      self->closed.push_back(reinterpret_cast<HWND>(wp));
      self->form_alive_when_told = IsWindow(reinterpret_cast<HWND>(wp)) != FALSE;
      if (self->destroy_when_told) DestroyWindow(reinterpret_cast<HWND>(wp));
      return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
  }
  HWND window_ = nullptr;
};

// Runs the message loop until done() holds or the time is up; says whether done() held.
inline bool PumpUntil(const std::function<bool()>& done, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}
inline void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

inline HWND Control(HWND form, toran::window::ControlId id) {
  return GetDlgItem(form, static_cast<int>(id));
}
inline HWND Image2Of(HWND form) {
  return GetDlgItem(Control(form, toran::window::ControlId::TabSheet1),
                    static_cast<int>(toran::window::ControlId::Image2));
}

inline std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

// The ids of the threads of this process now.
inline std::set<DWORD> ThreadsOfThisProcess() {
  std::set<DWORD> ids;
  const toran::platform::UniqueSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return ids;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL ok = Thread32First(snapshot.get(), &entry); ok;
       ok = Thread32Next(snapshot.get(), &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
  return ids;
}

inline bool ThreadEnded(DWORD id) {
  const toran::platform::UniqueKernelHandle thread(OpenThread(SYNCHRONIZE, FALSE, id));
  if (!thread) return true;
  return WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0;
}

// ---- real input ----

inline void MouseTo(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = screen.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = screen.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
  PumpFor(30);
}

inline void MouseButton(DWORD flags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  SendInput(1, &in, sizeof in);
  PumpFor(60);
}

inline POINT CentreOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline void LeftClickAt(POINT screen) {
  MouseTo(screen);
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  MouseButton(MOUSEEVENTF_LEFTUP);
}

inline void Key(WORD vk) {
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = vk;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof in[0]);
  PumpFor(80);
}

// A key pressed and released while a modifier (VK_SHIFT, VK_MENU, ...) is held.
inline void KeyWith(WORD modifier, WORD vk) {
  INPUT in[4] = {};
  for (INPUT& i : in) i.type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[3].ki.wVk = modifier;
  in[1].ki.wVk = in[2].ki.wVk = vk;
  in[2].ki.dwFlags = in[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, in, sizeof in[0]);
  PumpFor(80);
}

// The pixels of a rectangle of a window's client area (of the screen for a null window) as
// 0x00BBGGRR, row by row from the top.
inline std::vector<std::uint32_t> Pixels(HWND window, int left, int top, int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
  const toran::platform::WindowDc source(window);
  const toran::platform::UniqueDc memory(CreateCompatibleDC(source.get()));
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const toran::platform::UniqueBitmap dib(
      CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const toran::platform::SelectedObject selected(memory.get(), dib.get());
  BitBlt(memory.get(), 0, 0, width, height, source.get(), left, top, SRCCOPY);
  GdiFlush();
  const auto* bgra = static_cast<const std::uint32_t*>(bits);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t v = bgra[i];  // 0x00RRGGBB in memory order B, G, R
    pixels[i] = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
  }
  return pixels;
}

}  // namespace wine_host
