#include "tools/host_simulator/map_window.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/win32/unique_handle.h"
#include "tools/host_simulator/dib.h"
#include "host/text_codes.h"

namespace toran::tools {
namespace {

constexpr UINT_PTR kTickTimer = 1, kEndTimer = 2, kOpenTimer = 3, kFirstKeyTimer = 100,
                   kFirstClickTimer = 10000, kFirstFrameTimer = 20000;
// The status bar: a line for what was done last, two for the keys.
constexpr int kStatusLine = 16, kStatusHeight = 3 * kStatusLine + 4;
constexpr const wchar_t* kKeyHelp[2] = {
    L"Keys for the selected cabinet: F fault, T tamper, C check, L link, R repoll, G garble,",
    L"H short reply, A other cabinet, D late reply; Enter control window, S save map, Tab next"};
constexpr wchar_t kClassName[] = L"ToranHostSimulatorMap";

struct WindowState {
  Simulator* simulator = nullptr;
  std::unique_ptr<Dib> map;
  int selected = 0;
  std::wstring status;
  int exit_code = 0;
};

std::wstring OutPath(const Simulator& s, const wchar_t* name) {
  return (std::filesystem::path(s.options().out_dir) / name).wstring();
}

// The picture of a window's client area as it stands on the screen (the control window stays
// on top). The client area alone: without a window manager, as under Xvfb, nobody draws the
// frame and the caption, and the screen holds black there.
bool CaptureWindow(HWND window, const std::wstring& path) {
  RECT r;
  if (!GetClientRect(window, &r)) return false;
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  Dib picture(r.right - r.left, r.bottom - r.top);
  if (!picture.ok()) return false;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const platform::WindowDc screen(nullptr);
  BitBlt(picture.dc(), 0, 0, picture.width(), picture.height(), screen.get(), origin.x, origin.y,
         SRCCOPY);
  return picture.SaveBmp(path);
}

struct FoundControl {
  std::wstring text;
  HWND control = nullptr;
};

BOOL CALLBACK MatchText(HWND child, LPARAM param) {
  auto* found = reinterpret_cast<FoundControl*>(param);
  wchar_t text[256] = {};
  GetWindowTextW(child, text, static_cast<int>(std::size(text)));
  if (found->text != text) return TRUE;
  found->control = child;
  return FALSE;
}

// A dispatcher's click with real input: the cursor moves onto the control and the button goes
// down and up through the system's input queue, as a mouse would send them.
void ClickControl(Simulator& s, const ScriptedClick& click) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.object(i).config().number != click.number) continue;
    const HWND form = s.ControlWindowOf(i);
    FoundControl found{Utf8ToWide(click.text)};
    if (form != nullptr) EnumChildWindows(form, &MatchText, reinterpret_cast<LPARAM>(&found));
    if (found.control == nullptr) {
      s.LogEvent(s.object(i).label(),
                 "--click: no control \"" + click.text + "\" in an open control window");
      return;
    }
    RECT r{};
    GetWindowRect(found.control, &r);
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    SetForegroundWindow(form);
    SetCursorPos(at.x, at.y);
    INPUT in[3] = {};
    for (INPUT& i_ : in) i_.type = INPUT_MOUSE;
    in[0].mi.dx = at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    in[0].mi.dy = at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, in, sizeof in[0]);
    s.LogEvent(s.object(i).label(), "dispatcher clicks \"" + click.text + "\" (real input)");
    return;
  }
}

void RedrawMap(HWND window, WindowState& state) {
  state.simulator->DrawMap(state.map->dc(), state.map->width(), state.map->height());
  InvalidateRect(window, nullptr, FALSE);
}

void SetStatus(HWND window, WindowState& state, const std::string& text) {
  state.status = Utf8ToWide(text);
  InvalidateRect(window, nullptr, FALSE);
}

void Select(HWND window, WindowState& state, int index) {
  Simulator& s = *state.simulator;
  if (s.size() == 0) return;
  state.selected = (index % static_cast<int>(s.size()) + static_cast<int>(s.size())) %
                   static_cast<int>(s.size());
  SetStatus(window, state, "Selected " + s.object(state.selected).label());
}

void OpenWindow(HWND window, WindowState& state, std::size_t index) {
  if (state.simulator->OpenControlWindow(index, window) == nullptr)
    SetStatus(window, state, "No control window: see the exchange log");
}

// The end of a headless run: the pictures, the summary, and the window closes.
void Finish(HWND window, WindowState& state) {
  Simulator& s = *state.simulator;
  KillTimer(window, kTickTimer);
  s.FinishLines();
  RedrawMap(window, state);
  bool saved = state.map->SaveBmp(OutPath(s, L"map.bmp"));
  if (!s.control_windows().empty())
    saved = CaptureWindow(s.control_windows().front(), OutPath(s, L"control_window.bmp")) && saved;
  if (!saved) {
    std::fprintf(stderr, "host_simulator: a picture could not be saved in %s\n",
                 WideToUtf8(s.options().out_dir).c_str());
    state.exit_code = 1;
  }
  s.CloseControlWindows();
  const std::string machine = s.Summary(true);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(
      _wfopen(OutPath(s, L"summary.txt").c_str(), L"w"), &std::fclose);
  if (out) std::fputs(machine.c_str(), out.get());
  std::fputs(s.Summary(false).c_str(), stdout);
  std::fflush(stdout);
  DestroyWindow(window);
}

LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, WindowState& state) {
  Simulator& s = *state.simulator;
  switch (message) {
    case WM_TIMER:
      if (wparam == kTickTimer) {
        s.Tick();
        if (s.MapChanged()) RedrawMap(window, state);
      } else if (wparam == kOpenTimer) {
        KillTimer(window, kOpenTimer);
        const int wanted = s.options().open_window_number;
        bool found = false;
        for (std::size_t i = 0; i < s.size(); ++i)
          if (s.object(i).config().number == wanted) found = true, OpenWindow(window, state, i);
        if (!found) s.LogEvent("host", "--window: no object numbered " + std::to_string(wanted));
      } else if (wparam >= kFirstKeyTimer && wparam - kFirstKeyTimer < s.options().keys.size()) {
        KillTimer(window, wparam);
        const auto& press = s.options().keys[wparam - kFirstKeyTimer];
        bool found = false;
        for (std::size_t i = 0; i < s.size(); ++i)
          if (s.object(i).config().number == press.number) {
            found = true;
            Select(window, state, static_cast<int>(i));
            SendMessageW(window, WM_KEYDOWN, press.key, 0);
          }
        if (!found) s.LogEvent("host", "--key: no object numbered " + std::to_string(press.number));
      } else if (wparam >= kFirstFrameTimer &&
                 wparam - kFirstFrameTimer < s.options().frames.size()) {
        KillTimer(window, wparam);
        const ScriptedFrame& frame = s.options().frames[wparam - kFirstFrameTimer];
        for (std::size_t i = 0; i < s.size(); ++i)
          if (s.object(i).config().number == frame.number) s.SendFrame(i, frame.bytes);
      } else if (wparam >= kFirstClickTimer &&
                 wparam - kFirstClickTimer < s.options().clicks.size()) {
        KillTimer(window, wparam);
        ClickControl(s, s.options().clicks[wparam - kFirstClickTimer]);
      } else if (wparam == kEndTimer) {
        KillTimer(window, kEndTimer);
        Finish(window, state);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      BitBlt(dc, 0, 0, state.map->width(), state.map->height(), state.map->dc(), 0, 0, SRCCOPY);
      if (s.size() > 0) {
        RECT r = s.TileRect(state.selected);
        InflateRect(&r, 2, 2);
        DrawFocusRect(dc, &r);
      }
      RECT status{0, state.map->height(), state.map->width(), state.map->height() + kStatusHeight};
      FillRect(dc, &status, GetSysColorBrush(COLOR_BTNFACE));
      SetBkMode(dc, TRANSPARENT);
      const platform::SelectedObject font(dc, GetStockObject(DEFAULT_GUI_FONT));
      const std::wstring_view lines[3] = {state.status, kKeyHelp[0], kKeyHelp[1]};
      for (int i = 0; i < 3; ++i) {
        RECT line{4, status.top + 2 + i * kStatusLine, status.right - 4,
                  status.top + 2 + (i + 1) * kStatusLine};
        DrawTextW(dc, lines[i].data(), static_cast<int>(lines[i].size()), &line,
                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int hit =
          s.TileAt(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
      if (hit < 0) return 0;
      Select(window, state, hit);
      if (message == WM_LBUTTONDBLCLK) OpenWindow(window, state, static_cast<std::size_t>(hit));
      return 0;
    }
    case WM_KEYDOWN:
      if (s.size() == 0) return 0;
      if (wparam == VK_TAB || wparam == VK_RIGHT || wparam == VK_DOWN)
        Select(window, state, state.selected + 1);
      else if (wparam == VK_LEFT || wparam == VK_UP)
        Select(window, state, state.selected - 1);
      else if (wparam >= '1' && wparam <= '9')
        Select(window, state, static_cast<int>(wparam - '1'));
      else if (wparam == VK_RETURN)
        OpenWindow(window, state, static_cast<std::size_t>(state.selected));
      else if (wparam == 'S')
        SetStatus(window, state,
                  state.map->SaveBmp(OutPath(s, L"map.bmp")) ? "Map saved as map.bmp"
                                                             : "The map could not be saved");
      else if (const std::string told =
                   s.Tell(static_cast<std::size_t>(state.selected), static_cast<wchar_t>(wparam));
               !told.empty())
        SetStatus(window, state, told);
      return 0;
    case kWmFormClosed:
      s.ControlWindowClosed(reinterpret_cast<HWND>(wparam));
      return 0;
    case kWmLineReports:
      s.TakeLineReports();
      if (s.MapChanged()) RedrawMap(window, state);
      return 0;
    case WM_DESTROY:
      s.SetReportWindow(nullptr);
      s.CloseControlWindows();
      PostQuitMessage(state.exit_code);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* state = reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (state == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    return HandleMessage(window, message, wparam, lparam, *state);
  } catch (...) {
    return 0;  // nothing may leave a window procedure
  }
}

}  // namespace

int RunMapWindow(Simulator& simulator) {
  WindowState state;
  state.simulator = &simulator;
  state.map = std::make_unique<Dib>(simulator.MapWidth(), simulator.MapHeight());
  if (!state.map->ok()) {
    std::fprintf(stderr, "host_simulator: cannot make the map bitmap\n");
    return 1;
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, state.map->width(), state.map->height() + kStatusHeight};
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowExW(0, kClassName, L"Host simulator: ТОРАН-1 cabinets", style, 0, 0,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, instance, &state);
  if (window == nullptr) {
    std::fprintf(stderr, "host_simulator: cannot create the map window\n");
    return 1;
  }
  simulator.SetReportWindow(window);  // a finished reply is handed over at once
  RedrawMap(window, state);
  Select(window, state, 0);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);

  const SimulatorOptions& o = simulator.options();
  SetTimer(window, kTickTimer, static_cast<UINT>(o.tick_ms), nullptr);
  if (o.seconds > 0) SetTimer(window, kEndTimer, static_cast<UINT>(o.seconds * 1000), nullptr);
  if (o.open_window) SetTimer(window, kOpenTimer, 1500, nullptr);
  for (std::size_t i = 0; i < o.keys.size(); ++i)
    SetTimer(window, kFirstKeyTimer + i, static_cast<UINT>(o.keys[i].at_seconds * 1000) + 1,
             nullptr);

  for (std::size_t i = 0; i < o.frames.size(); ++i)
    SetTimer(window, kFirstFrameTimer + i, static_cast<UINT>(o.frames[i].at_seconds * 1000) + 1,
             nullptr);
  for (std::size_t i = 0; i < o.clicks.size(); ++i)
    SetTimer(window, kFirstClickTimer + i, static_cast<UINT>(o.clicks[i].at_seconds * 1000) + 1,
             nullptr);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    simulator.NoteWindowWrites();  // a control window writes the records in its handlers
  }
  // Closed control windows are released after their close handling: let that run before the
  // DLL that owns their code is unloaded.
  const DWORD until = GetTickCount() + 500;
  while (GetTickCount() < until) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(20);
  }
  return state.exit_code;
}

}  // namespace toran::tools
