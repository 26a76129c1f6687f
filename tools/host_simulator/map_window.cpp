#include "tools/host_simulator/map_window.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/text_codes.h"
#include "platform/win32/system_message.h"
#include "platform/win32/unique_handle.h"
#include "tools/host_simulator/dib.h"
#include "tools/host_simulator/sim_texts.h"

namespace toran::host_simulator {

using namespace toran::host;
using namespace toran::exchange;
namespace {

// The scripted timers carry their index in the id: key 3 is timer 103, click 3 is 10003, and the
// list item of that click is 30003. HandleMessage subtracts the base and checks the rest against
// the list's size, so the ranges must not overlap.
constexpr UINT_PTR kTickTimer = 1, kEndTimer = 2, kOpenTimer = 3, kFirstKeyTimer = 100,
                   kFirstClickTimer = 10000, kFirstFrameTimer = 20000, kFirstItemTimer = 30000;
// The status bar: a line for what was done last, two for the keys.
constexpr int kStatusLine = 16, kStatusHeight = 3 * kStatusLine + 4;
constexpr wchar_t kClassName[] = L"ToranHostSimulatorMap";

// Lives on RunMapWindow's stack for the whole life of the window. selected is an index into the
// simulator's objects, not an object's number.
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
bool CaptureWindow(HWND window, const std::wstring& path, DWORD* error) {
  RECT r;
  SetLastError(0);
  if (!GetClientRect(window, &r)) return *error = GetLastError(), false;
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  Dib picture(r.right - r.left, r.bottom - r.top);
  if (!picture.ok()) return *error = GetLastError(), false;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const platform::WindowDc screen(nullptr);
  BitBlt(picture.dc(), 0, 0, picture.width(), picture.height(), screen.get(), origin.x, origin.y,
         SRCCOPY);
  return picture.SaveBmp(path, error);
}

// Why a file could not be saved: the system's reason, or that it gave none.
std::string SaveFailure(const std::wstring& path, DWORD error) {
  return Say(SimText::kFileNotSaved, {toran::host::WideToUtf8(path),
                                      error != 0 ? ": " + toran::platform::SystemErrorText(error)
                                                 : Say(SimText::kNoReasonGiven)});
}

// What a --click names in a control window: a control by its text, or an item of its mode
// list (a drop-down list) by the item's text; texts compare without case.
struct ClickTarget {
  HWND control = nullptr;  // the control, or the combo box of the item
  int item = -1;           // the item's index in the combo box; -1 for the control itself
};

// The first match of each kind is kept, and all the texts seen are gathered beside it, so that a
// failed search can tell the user what there was to choose from.
struct ControlSearch {
  std::wstring text;
  ClickTarget control, item;
  std::vector<std::wstring> texts, items;  // every control's text and list item, for a mistake
};

// The result is compared with CSTR_EQUAL because CompareStringW returns 0 on failure and nonzero
// for unequal texts too; a failed comparison counts as different.
bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                        b.c_str(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// Files one child window under the search: a combo box by its items, anything else by its window
// text.
void LookAt(HWND child, ControlSearch* search) {
  wchar_t class_name[32] = {};
  GetClassNameW(child, class_name, static_cast<int>(std::size(class_name)));
  if (lstrcmpiW(class_name, L"ComboBox") == 0) {
    // A combo box's own text is its selected item: it is looked at through its items.
    const auto count = static_cast<int>(SendMessageW(child, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      const LRESULT length = SendMessageW(child, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      if (length == CB_ERR) continue;
      // The length leaves out the terminating null that CB_GETLBTEXT writes, so an item of 4
      // characters needs room for 5; the resize below drops the null again.
      std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
      SendMessageW(child, CB_GETLBTEXT, static_cast<WPARAM>(i),
                   reinterpret_cast<LPARAM>(item.data()));
      item.resize(static_cast<std::size_t>(length));
      search->items.push_back(item);
      if (search->item.control == nullptr && SameText(item, search->text))
        search->item = {child, i};
    }
    return;
  }
  // Holds 255 characters and the null; a longer text is cut there and compared as cut.
  wchar_t text[256] = {};
  GetWindowTextW(child, text, static_cast<int>(std::size(text)));
  if (text[0] == L'\0') return;
  search->texts.emplace_back(text);
  if (search->control.control == nullptr && SameText(text, search->text))
    search->control = {child, -1};
}

BOOL CALLBACK LookAtControl(HWND child, LPARAM param) {
  try {
    LookAt(child, reinterpret_cast<ControlSearch*>(param));
    return TRUE;
  } catch (...) {
    // FALSE also ends the enumeration, so the search keeps what it had found up to then.
    return FALSE;  // nothing may leave through the system's frames
  }
}

// The control or item of form that text names; a control before a list item of that text.
ControlSearch FindTarget(HWND form, const std::string& text) {
  ControlSearch search;
  search.text = toran::host::Utf8ToWide(text);
  if (form != nullptr) EnumChildWindows(form, &LookAtControl, reinterpret_cast<LPARAM>(&search));
  return search;
}

std::string Joined(const std::vector<std::wstring>& texts) {
  std::string out;
  for (const std::wstring& t : texts) out += (out.empty() ? "" : ", ") + toran::host::WideToUtf8(t);
  return out.empty() ? "none" : out;
}

// Gives the click back in the form it has on the command line, such as --click 2.5:7:Auto, so that
// a message can be matched with its option.
std::string ClickText(const ScriptedClick& c) {
  char at[32];
  std::snprintf(at, sizeof at, "%g", c.at_seconds);
  return "--click " + std::string(at) + ":" + std::to_string(c.number) + ":" + c.text;
}

// A button press with real input at a point of the screen: the cursor moves there and the
// button goes down and up through the system's input queue, as a mouse would send them.
void PressAt(POINT at) {
  SetCursorPos(at.x, at.y);
  INPUT in[3] = {};
  for (INPUT& i : in) i.type = INPUT_MOUSE;
  // Absolute mouse input runs from 0 to 65535 across the primary screen whatever its size: on a
  // screen 1920 wide, x = 1919 becomes 65535 and x = 959 becomes 959 * 65535 / 1919 = 32750.
  in[0].mi.dx = at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  in[0].mi.dy = at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  // The input is only queued here. A control of this thread sees it after the current handler has
  // returned to the message loop.
  SendInput(3, in, sizeof in[0]);
}

POINT Centre(const RECT& r) {
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The object (index) whose number the click names, or -1.
int ObjectOf(const Simulator& s, const ScriptedClick& click) {
  // The first object with the number wins.
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s.object(i).config().number == click.number) return static_cast<int>(i);
  return -1;
}

// When the control window has opened, before any click: every click of its object must name a
// control or a mode-list item of it. One message per click that names none, in language.
std::vector<std::string> UnclickableTexts(const Simulator& s, std::size_t object,
                                          toran::host::Language language) {
  std::vector<std::string> out;
  const HWND form = s.ControlWindowOf(object);
  for (const ScriptedClick& click : s.options().clicks) {
    if (ObjectOf(s, click) != static_cast<int>(object)) continue;
    const ControlSearch found = FindTarget(form, click.text);
    if (found.control.control != nullptr || found.item.control != nullptr) continue;
    out.push_back(toran::host::SayIn(language, kSimCatalogue, SimText::kClickNamesNothing,
                      {ClickText(click), s.object(object).label(), click.text,
                       Joined(found.texts), Joined(found.items)}));
  }
  return out;
}

// A dispatcher's click with real input on a control; for a mode-list item, the click that
// opens the list, and (at the item timer) the one on the item.
void ClickControl(HWND window, Simulator& s, std::size_t index) {
  const ScriptedClick& click = s.options().clicks[index];
  const int object = ObjectOf(s, click);
  if (object < 0) return;
  const std::string& who = s.object(static_cast<std::size_t>(object)).label();
  const HWND form = s.ControlWindowOf(static_cast<std::size_t>(object));
  const ControlSearch found = FindTarget(form, click.text);
  // A control's own text goes before a list item of the same text; ClickListItem runs only when no
  // control matched.
  const ClickTarget target = found.control.control != nullptr ? found.control : found.item;
  if (target.control == nullptr) {
    s.LogEvent(who, "--click: no control \"" + click.text + "\" in an open control window");
    return;
  }
  RECT r{};
  GetWindowRect(target.control, &r);
  // Brought to the front first, since real input goes to whatever window lies under the cursor.
  SetForegroundWindow(form);
  if (target.item < 0) {
    PressAt(Centre(r));
    s.LogEvent(who, "dispatcher clicks \"" + click.text + "\" (real input)");
    return;
  }
  // The list opens on the press; the item is chosen once it is on the screen.
  PressAt(Centre(r));
  // The list cannot open until this handler returns, so the second press waits 400 ms on a timer.
  // Its id carries the click's index, from which ClickListItem finds the target afresh.
  SetTimer(window, kFirstItemTimer + index, 400, nullptr);
}

void ClickListItem(Simulator& s, std::size_t index) {
  const ScriptedClick& click = s.options().clicks[index];
  const int object = ObjectOf(s, click);
  if (object < 0) return;
  const std::string& who = s.object(static_cast<std::size_t>(object)).label();
  const ControlSearch found =
      FindTarget(s.ControlWindowOf(static_cast<std::size_t>(object)), click.text);
  // The item is searched for again rather than remembered, because the window may have closed or
  // changed during the wait.
  const ClickTarget target = found.item;
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  RECT item{}, list{};
  // Nothing is pressed unless the list is open and the item's whole height lies inside it. In a
  // list 60 pixels high, an item from 75 to 90 has to be scrolled to, and a press at its centre
  // would land outside the list.
  if (target.control == nullptr || SendMessageW(target.control, CB_GETDROPPEDSTATE, 0, 0) == 0 ||
      GetComboBoxInfo(target.control, &info) == 0 ||
      SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(target.item),
                   reinterpret_cast<LPARAM>(&item)) == LB_ERR ||
      !GetClientRect(info.hwndList, &list) || item.top < list.top || item.bottom > list.bottom) {
    s.LogEvent(who, "--click: the mode list did not open with \"" + click.text + "\" in sight");
    return;
  }
  // The item's rectangle is in the list's own coordinates; as two points it is turned into the
  // screen coordinates PressAt takes.
  MapWindowPoints(info.hwndList, nullptr, reinterpret_cast<POINT*>(&item), 2);
  PressAt(Centre(item));
  s.LogEvent(who, "dispatcher chooses \"" + click.text + "\" in the mode list (real input)");
}

// Draws into the bitmap only; the window gets it at the next WM_PAINT. Nothing is erased first, as
// painting covers the whole client area.
void RedrawMap(HWND window, WindowState& state) {
  state.simulator->DrawMap(state.map->dc(), state.map->width(), state.map->height());
  InvalidateRect(window, nullptr, FALSE);
}

void SetStatus(HWND window, WindowState& state, const std::string& text) {
  state.status = toran::host::Utf8ToWide(text);
  InvalidateRect(window, nullptr, FALSE);
}

void Select(HWND window, WindowState& state, int index) {
  Simulator& s = *state.simulator;
  if (s.size() == 0) return;
  state.selected = (index % static_cast<int>(s.size()) + static_cast<int>(s.size())) %
                   static_cast<int>(s.size());
  SetStatus(window, state, Say(SimText::kSelected, {s.object(static_cast<std::size_t>(state.selected)).label()}));
}

void OpenWindow(HWND window, WindowState& state, std::size_t index) {
  if (state.simulator->OpenControlWindow(index, window) == nullptr)
    SetStatus(window, state, Say(SimText::kNoControlWindow));
}

// The end of a headless run: the pictures, the summary, and the window closes.
void Finish(HWND window, WindowState& state) {
  Simulator& s = *state.simulator;
  KillTimer(window, kTickTimer);
  s.FinishLines();
  RedrawMap(window, state);
  // Each picture that could not be saved is named with the system's reason.
  DWORD error = 0;
  if (!state.map->SaveBmp(OutPath(s, L"map.bmp"), &error)) {
    std::fprintf(stderr, "host_simulator: %s\n", SaveFailure(OutPath(s, L"map.bmp"), error).c_str());
    state.exit_code = 1;
  }
  if (!s.control_windows().empty() &&
      !CaptureWindow(s.control_windows().front(), OutPath(s, L"control_window.bmp"), &error)) {
    std::fprintf(stderr, "host_simulator: %s\n",
                 SaveFailure(OutPath(s, L"control_window.bmp"), error).c_str());
    state.exit_code = 1;
  }
  s.CloseControlWindows();
  const std::string machine = s.Summary(true);
  SetLastError(0);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(
      _wfopen(OutPath(s, L"summary.txt").c_str(), L"w"), &std::fclose);
  if (!out || std::fputs(machine.c_str(), out.get()) < 0 || std::fclose(out.release()) != 0) {
    std::fprintf(stderr, "host_simulator: %s\n",
                 SaveFailure(OutPath(s, L"summary.txt"), GetLastError()).c_str());
    state.exit_code = 1;
  }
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
          if (s.object(i).config().number == wanted) {
            found = true;
            OpenWindow(window, state, i);
            // A click that names nothing of the window stops the run before any click.
            // The exchange log in English, as programs read it; the user told in theirs.
            if (const auto wrong = UnclickableTexts(s, i, toran::host::CurrentLanguage());
                !wrong.empty()) {
              for (const std::string& w : UnclickableTexts(s, i, toran::host::Language::kEnglish))
                s.LogEvent("host", w);
              for (const std::string& w : wrong) std::fprintf(stderr, "host_simulator: %s\n", w.c_str());
              std::fprintf(stderr, "host_simulator: %s\n", Say(SimText::kRunStopped).c_str());
              state.exit_code = 2;
              DestroyWindow(window);
              return 0;
            }
          }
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
        ClickControl(window, s, wparam - kFirstClickTimer);
      } else if (wparam >= kFirstItemTimer &&
                 wparam - kFirstItemTimer < s.options().clicks.size()) {
        KillTimer(window, wparam);
        ClickListItem(s, wparam - kFirstItemTimer);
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
        RECT r = s.TileRect(static_cast<std::size_t>(state.selected));
        InflateRect(&r, 2, 2);
        DrawFocusRect(dc, &r);
      }
      RECT status{0, state.map->height(), state.map->width(), state.map->height() + kStatusHeight};
      FillRect(dc, &status, GetSysColorBrush(COLOR_BTNFACE));
      SetBkMode(dc, TRANSPARENT);
      const platform::SelectedObject font(dc, GetStockObject(DEFAULT_GUI_FONT));
      const std::wstring help[2] = {toran::host::Utf8ToWide(Say(SimText::kKeyHelp1)),
                                    toran::host::Utf8ToWide(Say(SimText::kKeyHelp2))};
      const std::wstring_view lines[3] = {state.status, help[0], help[1]};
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
      else if (DWORD error = 0; wparam == 'S')
        SetStatus(window, state,
                  state.map->SaveBmp(OutPath(s, L"map.bmp"), &error)
                      ? Say(SimText::kMapSaved)
                      : SaveFailure(OutPath(s, L"map.bmp"), error));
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
      s.OfferFreeLines();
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
    // The first chance to store the state that CreateWindowExW was given. Messages that arrive
    // earlier find a null pointer and get the default handling.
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
    std::fprintf(stderr, "host_simulator: %s\n",
                 Say(SimText::kCannotMakeBitmap,
                     {std::to_string(simulator.MapWidth()), std::to_string(simulator.MapHeight()),
                      toran::platform::SystemErrorText(GetLastError())})
                     .c_str());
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
  HWND window = CreateWindowExW(
      0, kClassName, toran::host::Utf8ToWide(Say(SimText::kWindowTitle)).c_str(), style, 0, 0,
      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, &state);
  if (window == nullptr) {
    const DWORD code = GetLastError();
    const std::string why =
        code != 0 ? ": " + toran::platform::SystemErrorText(code) : Say(SimText::kNoReasonGiven);
    std::fprintf(stderr, "host_simulator: %s\n", Say(SimText::kCannotCreateWindow, {why}).c_str());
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
  if (o.open_window)
    SetTimer(window, kOpenTimer, static_cast<UINT>(kWindowOpensAfter * 1000), nullptr);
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

}  // namespace toran::host_simulator
