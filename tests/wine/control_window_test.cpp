// The control window through the real DLL, with a host that runs a message loop like the
// dispatch program: opening, the title, the tick and its 10-second rule, the labels, the
// mimic's pixels, the dispatcher's choices through real input, and both ways of closing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "device/catalogue.h"
#include "host_interface/date_time.h"
#include "device/win1251_text.h"
#include "platform/win32/unique_handle.h"
#include "tests/common/host_object.h"
#include "tests/wine/caller_fp_state.h"
#include "tests/wine/control_window_host.h"
#include "tests/wine/png_file.h"
#include "window/mimic.h"
#include "window/pictures/mimic_pictures.h"

namespace {

using namespace wine_host;
using toran::window::ControlId;
namespace pictures = toran::window::pictures;

constexpr const wchar_t* kFormClass = L"ToranRazidTMyForm";
constexpr double kSecond = 1.0 / 86400.0;

toran::DateTime LocalNow() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  using namespace std::chrono;
  const sys_days day = year{st.wYear} / st.wMonth / st.wDay;
  return toran::ToDateTime(sys_time<milliseconds>(day + hours{st.wHour} + minutes{st.wMinute} +
                                                  seconds{st.wSecond} +
                                                  milliseconds{st.wMilliseconds}));
}

// A cabinet in a plain state: dispatcher mode reported, no fault, checks normal and absent.
void PlainCabinet(fixture::HostObject& host) {
  static constexpr auto kName = toran::device::win1251(u8"Шкаф 12");
  host.SetName(kName);
  host.SetNumber(12);
  host.SetExchangeEnabled(255);
  host.SetLastExchange(LocalNow());
  host.SetValue(toran::device::piTime, 46013.5);
  host.SetValue(toran::device::piFault, 0.0);
  host.SetValue(toran::device::piMode, 1.0);
  for (int i = toran::device::piOut1; i <= toran::device::piOutC2; ++i) {
    host.SetValue(i, 0.0);
    host.SetSetting(i, 0.0);
    host.SetAlarm(i, 0);
  }
  host.SetValue(toran::device::piSetMode, 1.0);
  for (int i = toran::device::piSetOut1; i <= toran::device::piSetOut3; ++i) host.SetValue(i, 0.0);
}

class ControlWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // the first window of the process may start threads of the system's own: start them now
    PluginLibrary dll;
    HostWindow host;
    fixture::HostObject object;
    PlainCabinet(object);
    auto r = dll.Call("ShowModalForm", {Word(host.get()), Word(object.get())});
    auto form = reinterpret_cast<HWND>(r.eax);
    PumpFor(300);
    PostMessageW(form, toran::kWmFormClosed, 0, 0);
    PumpUntil([&] { return !IsWindow(form); }, 3000);
  }

  void SetUp() override {
    ASSERT_TRUE(dll.loaded());
    PlainCabinet(cabinet);
    SetCursorPos(40, 30);
  }

  void TearDown() override {
    for (HWND form : opened)
      if (IsWindow(form)) PostMessageW(form, toran::kWmFormClosed, 0, 0);
    // a window of the previous test would answer the next test's questions
    EXPECT_TRUE(PumpUntil([&] { return FindWindowW(kFormClass, nullptr) == nullptr; }, 6000));
  }

  HWND Open(fixture::HostObject& object) {
    const auto r = dll.Call("ShowModalForm", {Word(host.get()), Word(object.get())});
    EXPECT_EQ(r.removed, 8);
    auto form = reinterpret_cast<HWND>(r.eax);
    if (form != nullptr) opened.push_back(form);
    return form;
  }

  // Runs the loop until the form has handled a tick, seen by a label's text changing.
  bool WaitForTick(HWND form, int timeout_ms = 1600) {
    HWND label = Control(form, ControlId::Label17);
    SetWindowTextW(label, L"-");
    return PumpUntil([&] { return TextOf(label) != L"-"; }, timeout_ms);
  }

  PluginLibrary dll;
  HostWindow host;
  fixture::HostObject cabinet;
  std::vector<HWND> opened;
};

TEST_F(ControlWindow, NullObjectGivesNoWindowAndNoThread) {
  const auto before = ThreadsOfThisProcess();
  const auto r = dll.Call("ShowModalForm", {Word(host.get()), Word(nullptr)});
  EXPECT_EQ(r.removed, 8);
  EXPECT_EQ(r.eax, 0u);
  PumpFor(200);
  EXPECT_EQ(FindWindowW(kFormClass, nullptr), nullptr);
  EXPECT_EQ(ThreadsOfThisProcess(), before);
}

TEST_F(ControlWindow, LayoutAndTitle) {
  cabinet.SetNumber(-1);  // 0xFFFF
  HWND form = Open(cabinet);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(TextOf(form), L"Объект №-1, Шкаф 12. Тип: ТОРАН-1 без счетчика");
  RECT client{};
  GetClientRect(form, &client);
  EXPECT_EQ(client.right, 485);
  EXPECT_EQ(client.bottom, 262);
  const LONG style = GetWindowLongW(form, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_TRUE(GetWindowLongW(form, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_NE(SendMessageW(form, WM_GETICON, ICON_BIG, 0), 0);

  struct Row {
    const char* name;
    ControlId id;
    const wchar_t* text;
    bool enabled;
  };
  const Row rows[] = {
      {"group box", ControlId::GroupBox1, L"Управление", true},
      {"output 1", ControlId::CheckBox1, L"Выход 1", false},
      {"output 2", ControlId::CheckBox2, L"Выход 2", false},
      {"output 3", ControlId::CheckBox3, L"Выход 3", false},
      {"mode label", ControlId::Label20, L"Состояние", true},
      {"clock label", ControlId::Label17, L"Время", true},
      {"fault label", ControlId::Label16, L"Ошибки", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HWND control = Control(form, row.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(TextOf(control), row.text);
    EXPECT_EQ(IsWindowEnabled(control) != FALSE, row.enabled);
  }
  // places and sizes in the window's client area (the group box's controls are placed inside
  // its frame; the labels' sizes follow their texts)
  struct Place {
    const char* name;
    ControlId id;
    int left, top, width, height;
  };
  const Place places[] = {
      {"page control", ControlId::PageControl1, 0, 0, 337, 257},
      {"group box", ControlId::GroupBox1, 336, 8, 145, 137},
      {"combo box", ControlId::ComboBox1, 352, 28, 113, 19},
      {"output 1", ControlId::CheckBox1, 360, 64, 97, 17},
      {"output 2", ControlId::CheckBox2, 360, 88, 97, 17},
      {"output 3", ControlId::CheckBox3, 360, 112, 97, 17},
      {"mode label", ControlId::Label20, 336, 152, -1, -1},
      {"clock label", ControlId::Label17, 336, 184, -1, -1},
      {"fault label", ControlId::Label16, 336, 216, -1, -1},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    RECT r{};
    GetWindowRect(Control(form, place.id), &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, place.left);
    EXPECT_EQ(r.top, place.top);
    if (place.width >= 0) {
      EXPECT_EQ(r.right - r.left, place.width);
      EXPECT_EQ(r.bottom - r.top, place.height);
    }
  }
  RECT image{};
  GetWindowRect(Image2Of(form), &image);
  MapWindowPoints(nullptr, Control(form, ControlId::TabSheet1), reinterpret_cast<POINT*>(&image),
                  2);
  EXPECT_EQ(image.left, 0);
  EXPECT_EQ(image.top, 1);
  EXPECT_EQ(image.right - image.left, 320);
  EXPECT_EQ(image.bottom - image.top, 220);

  HWND combo = Control(form, ControlId::ComboBox1);
  EXPECT_EQ(GetFocus(), combo) << "the first control of the tab order";
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
  const wchar_t* items[] = {L"автономное", L"координированное", L"диспетчерское", L"независимое"};
  for (int i = 0; i < 4; ++i) {
    wchar_t text[64] = {};
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, items[i]);
  }
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);  // the commanded mode
  EXPECT_TRUE(GetWindowLongW(combo, GWL_STYLE) & CBS_DROPDOWNLIST);
  HWND tabs = Control(form, ControlId::PageControl1);
  wchar_t tab_text[32] = {};
  TCITEMW tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = tab_text;
  tab.cchTextMax = 32;
  SendMessageW(tabs, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tab));
  EXPECT_STREQ(tab_text, L"Мнемосхема");
}

// Guards against windows placed off the screen's right or bottom edge.
TEST_F(ControlWindow, OpensAtTheCursorInsideThePrimaryScreen) {
  const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  SetCursorPos(120, 90);
  HWND at_cursor = Open(cabinet);
  RECT r{};
  GetWindowRect(at_cursor, &r);
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.top, 90);
  SetCursorPos(screen_w - 1, screen_h - 1);
  HWND pushed = Open(cabinet);
  GetWindowRect(pushed, &r);
  EXPECT_EQ(r.right, screen_w);
  EXPECT_EQ(r.bottom, screen_h);
}

TEST_F(ControlWindow, TwoWindowsOnOneObject) {
  HWND first = Open(cabinet);
  HWND second = Open(cabinet);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_TRUE(IsWindowVisible(second));
}

// Guards against a missing first tick, the overdue mark cleared, and the labels' texts.
TEST_F(ControlWindow, FirstTickSetsTheLabelsAndTheTenSecondRule) {
  fixture::HostObject overdue;
  PlainCabinet(overdue);
  overdue.SetLastExchange(1.0);
  cabinet.SetLastExchange(LocalNow() - 10 * kSecond);
  cabinet.SetValue(toran::device::piFault, 1.0);
  cabinet.SetValue(toran::device::piMode, 2.0);
  const auto before_overdue = overdue.Take();
  HWND form = Open(cabinet);
  HWND other = Open(overdue);
  ASSERT_NE(form, nullptr);
  ASSERT_NE(other, nullptr);
  HWND clock = Control(form, ControlId::Label17);
  HWND fault = Control(form, ControlId::Label16);
  HWND mode = Control(form, ControlId::Label20);
  const bool ticked = PumpUntil(
      [&] {
        return TextOf(mode) != L"Состояние" &&
               TextOf(Control(other, ControlId::Label20)) != L"Состояние";
      },
      1500);
  ASSERT_TRUE(ticked) << "no tick within 1.5 s";
  EXPECT_EQ(cabinet.LastExchange(), 0.0);
  EXPECT_EQ(overdue.LastExchange(), 1.0);
  EXPECT_TRUE(overdue.ChangedFields(before_overdue).empty());
  EXPECT_EQ(TextOf(fault), L"Ошибки:\n\rНет связи!");
  EXPECT_EQ(TextOf(mode), L"Состояние:\n\rДиспетчерское управл.");
  const std::wstring clock_text = TextOf(clock);
  EXPECT_EQ(clock_text.rfind(L"Время на объекте:\n\r", 0), 0u) << "got: " << clock_text.size();
  EXPECT_EQ(clock_text.substr(clock_text.size() - 3), L" г.");
  EXPECT_NE(clock_text.find(L"2025"), std::wstring::npos);  // piTime 46013.5 is 22.12.2025
  // the labels sized themselves to two lines
  RECT r{};
  GetWindowRect(mode, &r);
  EXPECT_GT(r.bottom - r.top, 13 * 3 / 2);
  EXPECT_GT(r.right - r.left, 64);
}

// Guards against a window or thread left behind, a missing or wrong notification, and a
// release inside the close handling; also with a host that destroys the window as it is told,
// inside the window's own close handling.
TEST_F(ControlWindow, ClosingByTheHostAndByTheUser) {
  struct Row {
    const char* name;
    UINT message;
    WPARAM wp;
    bool host_destroys;
  };
  const Row rows[] = {
      {"host sends WM_FORM_CLOSED", toran::kWmFormClosed, 0, false},
      {"user's close box", WM_SYSCOMMAND, SC_CLOSE, false},
      {"WM_CLOSE", WM_CLOSE, 0, false},
      {"host sends WM_FORM_CLOSED, destroys when told", toran::kWmFormClosed, 0, true},
      {"user's close box, host destroys when told", WM_SYSCOMMAND, SC_CLOSE, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    host.closed.clear();
    host.destroy_when_told = row.host_destroys;
    const auto before = ThreadsOfThisProcess();
    HWND form = Open(cabinet);
    ASSERT_NE(form, nullptr);
    PumpFor(100);
    std::vector<DWORD> started;
    for (DWORD id : ThreadsOfThisProcess())
      if (!before.count(id)) started.push_back(id);
    EXPECT_FALSE(started.empty()) << "the tick thread";
    if (row.message == toran::kWmFormClosed)
      SendMessageW(form, row.message, row.wp, 0);
    else
      PostMessageW(form, row.message, row.wp, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(form); }, 1500));
    ASSERT_EQ(host.closed.size(), 1u);
    EXPECT_EQ(host.closed[0], form);
    EXPECT_TRUE(host.form_alive_when_told);
    for (DWORD id : started) EXPECT_TRUE(ThreadEnded(id)) << id;
  }
}

// The mimic after a tick: each switch and instrument block of Image2 is the image the record
// asks for, pixel for pixel.
TEST_F(ControlWindow, MimicShowsTheRecord) {
  cabinet.SetValue(toran::device::piOut1, 1.0);
  cabinet.SetValue(toran::device::piOut2, 0.0);
  cabinet.SetValue(toran::device::piOut3, 0.5);
  cabinet.SetSetting(toran::device::piInA, 2.0);  // off
  cabinet.SetValue(toran::device::piInB, -1.0);   // no value
  cabinet.SetValue(toran::device::piInC, 0.0);    // absent
  cabinet.SetValue(toran::device::piMidA, 1.0);   // present
  cabinet.SetAlarm(toran::device::piMidB, 1);     // alarm, absent
  cabinet.SetValue(toran::device::piMidC, 1.0);
  cabinet.SetAlarm(toran::device::piMidC, 1);  // alarm, present
  cabinet.SetSetting(toran::device::piOutA2, 1.0);
  cabinet.SetValue(toran::device::piOutA2, 1.0);
  cabinet.SetAlarm(toran::device::piOutA2, 1);  // inverse, present, alarm
  cabinet.SetValue(toran::device::piFault, 3.0);
  HWND form = Open(cabinet);
  ASSERT_TRUE(WaitForTick(form));
  HWND image = Image2Of(form);
  ASSERT_NE(image, nullptr);
  UpdateWindow(image);

  auto check_blocks = [&] {
    const auto shown = Pixels(image, 0, 0, 320, 220);
    for (const auto& p : toran::window::MimicPlacements(*cabinet.get())) {
      const bool is_switch = p.list == toran::window::ImageListId::Switches;
      const pictures::Picture expected =
          is_switch ? pictures::SwitchImage(p.index) : pictures::InstrumentImage(p.index);
      int wrong = 0;
      for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
          wrong += shown[static_cast<std::size_t>((p.y + y) * 320 + p.x + x)] != expected.At(x, y);
      EXPECT_EQ(wrong, 0) << "image " << p.index << " at " << p.x << ", " << p.y;
    }
    // the lines between the images come from the background
    EXPECT_EQ(shown[29 * 320 + 100], 0x000000u);
    EXPECT_EQ(shown[20 * 320 + 100], pictures::kLavender);
  };
  check_blocks();
  {
    // after the first tick the whole diagram is the generated background with the images over
    // it: the resources hold what the generator drew
    pictures::Picture expected = pictures::MimicBackground();
    for (const auto& p : toran::window::MimicPlacements(*cabinet.get()))
      pictures::Blit(expected,
                     p.list == toran::window::ImageListId::Switches
                         ? pictures::SwitchImage(p.index)
                         : pictures::InstrumentImage(p.index),
                     p.x, p.y);
    const auto shown = Pixels(image, 0, 0, 320, 220);
    int wrong = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) wrong += shown[i] != expected.colour[i];
    EXPECT_EQ(wrong, 0);
  }
  const auto indices = toran::window::MimicPlacements(*cabinet.get());
  EXPECT_EQ(indices[0].index, toran::window::kClosedContactor);
  EXPECT_EQ(indices[3].index, toran::window::kInstrumentOff);
  EXPECT_EQ(indices[4].index, toran::window::kInstrumentOff);
  EXPECT_EQ(indices[10].index, toran::window::kInstrumentAlarmPresent);

  // a screenshot of the open window's client area (Xvfb has no window manager to draw a
  // caption), for a look
  POINT origin{0, 0};
  ClientToScreen(form, &origin);
  WritePng("control_window.png", 485, 262, Pixels(nullptr, origin.x, origin.y, 485, 262));

  // the next tick follows the record: output 1 opens (at 141), output 2 closes
  cabinet.SetValue(toran::device::piOut1, 0.0);
  cabinet.SetValue(toran::device::piOut2, 1.0);
  cabinet.SetSetting(toran::device::piInA, 0.0);
  cabinet.SetValue(toran::device::piInA, 1.0);
  ASSERT_TRUE(WaitForTick(form));
  UpdateWindow(image);
  check_blocks();
}

// The dispatcher's path, by mouse clicks and keys delivered to the controls.
TEST_F(ControlWindow, DispatcherPathThroughRealInput) {
  cabinet.SetValue(toran::device::piSetOut2, 1.0);
  HWND form = Open(cabinet);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForTick(form));
  SetForegroundWindow(form);
  HWND combo = Control(form, ControlId::ComboBox1);
  HWND boxes[3] = {Control(form, ControlId::CheckBox1), Control(form, ControlId::CheckBox2),
                   Control(form, ControlId::CheckBox3)};

  auto choose = [&](int item) {
    LeftClickAt(CentreOf(combo));
    if (!PumpUntil([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 1000))
      return false;
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    RECT item_rect{};
    SendMessageW(info.hwndList, LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&item_rect));
    POINT at{(item_rect.left + item_rect.right) / 2, (item_rect.top + item_rect.bottom) / 2};
    ClientToScreen(info.hwndList, &at);
    LeftClickAt(at);
    return PumpUntil([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0; }, 1000);
  };

  // "диспетчерское": the boxes are enabled; mode 2, the three outputs and LastExchange 0.0
  ASSERT_TRUE(choose(2)) << "the drop-down list did not follow the mouse";
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  for (HWND box : boxes) EXPECT_TRUE(IsWindowEnabled(box));
  EXPECT_EQ(cabinet.Value(toran::device::piSetMode), 2.0);
  EXPECT_EQ(cabinet.Value(toran::device::piSetOut1), 0.0);
  EXPECT_EQ(cabinet.Value(toran::device::piSetOut2), 1.0);
  EXPECT_EQ(cabinet.Value(toran::device::piSetOut3), 0.0);
  EXPECT_EQ(cabinet.LastExchange(), 0.0);
  EXPECT_EQ(cabinet.ExchangeEnabled(), 255);

  // a click on "Выход 1" writes it on
  cabinet.SetLastExchange(LocalNow());
  LeftClickAt(CentreOf(boxes[0]));
  EXPECT_EQ(SendMessageW(boxes[0], BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(cabinet.Value(toran::device::piSetOut1), 1.0);
  EXPECT_EQ(cabinet.Value(toran::device::piSetMode), 2.0);
  EXPECT_EQ(cabinet.LastExchange(), 0.0);

  {  // a screenshot of the window in dispatcher mode, for a look
    POINT origin{0, 0};
    ClientToScreen(form, &origin);
    WritePng("control_window_dispatcher.png", 485, 262,
             Pixels(nullptr, origin.x, origin.y, 485, 262));
  }

  // the space bar toggles the box but writes nothing; the next tick puts the box back
  cabinet.SetLastExchange(LocalNow());
  {
    const auto before = cabinet.Take();
    SetFocus(boxes[0]);
    Key(VK_SPACE);
    EXPECT_EQ(SendMessageW(boxes[0], BM_GETCHECK, 0, 0), BST_UNCHECKED) << "space toggles";
    EXPECT_TRUE(cabinet.ChangedFields(before).empty());
    ASSERT_TRUE(WaitForTick(form));
    EXPECT_EQ(SendMessageW(boxes[0], BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(cabinet.ChangedFields(before).empty());
  }

  // a right-button release toggles nothing but applies all four
  cabinet.SetLastExchange(LocalNow());
  cabinet.SetValue(toran::device::piSetMode, 2.0);
  MouseTo(CentreOf(boxes[2]));
  MouseButton(MOUSEEVENTF_RIGHTDOWN);
  MouseButton(MOUSEEVENTF_RIGHTUP);
  EXPECT_EQ(SendMessageW(boxes[2], BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(cabinet.LastExchange(), 0.0);

  // a press on "Выход 3" released outside it: no toggle, still applied
  cabinet.SetLastExchange(LocalNow());
  MouseTo(CentreOf(boxes[2]));
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  POINT away = CentreOf(Control(form, ControlId::Label16));
  MouseTo(away);
  MouseButton(MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(SendMessageW(boxes[2], BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(cabinet.LastExchange(), 0.0);

  // while the list is open the tick leaves the selection alone but still sets the boxes
  LeftClickAt(CentreOf(combo));
  ASSERT_TRUE(PumpUntil([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 1000));
  cabinet.SetValue(toran::device::piSetMode, 0.0);
  cabinet.SetValue(toran::device::piSetOut2, 0.0);
  ASSERT_TRUE(WaitForTick(form));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessageW(boxes[1], BM_GETCHECK, 0, 0), BST_UNCHECKED);
  Key(VK_ESCAPE);
  PumpUntil([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0; }, 1000);
  ASSERT_TRUE(WaitForTick(form));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);

  // "независимое": ExchangeEnabled 0, mode 3, the boxes disabled
  cabinet.SetLastExchange(LocalNow());
  ASSERT_TRUE(choose(3));
  EXPECT_EQ(cabinet.ExchangeEnabled(), 0);
  EXPECT_EQ(cabinet.Value(toran::device::piSetMode), 3.0);
  EXPECT_EQ(cabinet.LastExchange(), 0.0);
  for (HWND box : boxes) EXPECT_FALSE(IsWindowEnabled(box));
}

// Item 6 of the window's opening: the boxes open enabled on a cabinet already commanded into
// dispatcher mode, and the opening applies nothing.
TEST_F(ControlWindow, OpeningInDispatcherModeEnablesTheBoxesAndAppliesNothing) {
  cabinet.SetValue(toran::device::piSetMode, 2.0);
  cabinet.SetValue(toran::device::piSetOut3, 1.0);
  cabinet.SetLastExchange(LocalNow());
  const auto before = cabinet.Take();
  HWND form = Open(cabinet);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(cabinet.ChangedFields(before).empty());
  EXPECT_TRUE(IsWindowEnabled(Control(form, ControlId::CheckBox1)));
  EXPECT_EQ(SendMessageW(Control(form, ControlId::CheckBox3), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(Control(form, ControlId::ComboBox1), CB_GETCURSEL, 0, 0), 2);

  fixture::HostObject unknown;
  PlainCabinet(unknown);
  unknown.SetValue(toran::device::piSetMode, 5.0);
  HWND other = Open(unknown);
  EXPECT_EQ(SendMessageW(Control(other, ControlId::ComboBox1), CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_FALSE(IsWindowEnabled(Control(other, ControlId::CheckBox1)));
}

// A real click on the caption's close box closes the window by the same path: Wine draws the
// caption itself when no window manager does.
TEST_F(ControlWindow, ClickOnTheCaptionsCloseBox) {
  HWND form = Open(cabinet);
  ASSERT_NE(form, nullptr);
  SetForegroundWindow(form);
  PumpFor(200);
  RECT outer{};
  GetWindowRect(form, &outer);
  std::optional<POINT> close_box;
  for (int y = outer.top; y < outer.top + 40 && !close_box; ++y)
    for (int x = outer.right - 1; x > outer.right - 60 && !close_box; --x)
      if (SendMessageW(form, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE)
        close_box = POINT{x - 3, y + 3};
  ASSERT_TRUE(close_box.has_value()) << "no close box on the caption";
  MouseTo(*close_box);
  // press and release queued at once: the press runs the caption button's own loop, which
  // waits for the release
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, click, sizeof click[0]);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(form); }, 3000));
  EXPECT_EQ(host.closed, std::vector<HWND>{form});
}

// The mode list shows the commanded mode brought to the nearest integer, half to even, at the
// opening and on every tick; a value that is no mode (outside 0 to 3, NaN, an infinity) leaves
// it with no item selected.
TEST_F(ControlWindow, ModeListAtOpeningAndOnEveryTick) {
  const struct {
    const char* name;
    double set_mode;
    LRESULT selected;
  } kRows[] = {
      {"0", 0.0, 0},
      {"1", 1.0, 1},
      {"2", 2.0, 2},
      {"3", 3.0, 3},
      {"2.5", 2.5, 2},
      {"3.5", 3.5, CB_ERR},
      {"-1", -1.0, CB_ERR},
      {"NaN", std::nan(""), CB_ERR},
      {"+inf", HUGE_VAL, CB_ERR},
  };
  fixture::HostObject ticking;
  PlainCabinet(ticking);
  HWND refreshed = Open(ticking);
  ASSERT_NE(refreshed, nullptr);
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    fixture::HostObject object;
    PlainCabinet(object);
    object.SetValue(toran::device::piSetMode, row.set_mode);
    HWND form = Open(object);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(SendMessageW(Control(form, ControlId::ComboBox1), CB_GETCURSEL, 0, 0), row.selected)
        << "at the opening";
    PostMessageW(form, toran::kWmFormClosed, 0, 0);
    ticking.SetValue(toran::device::piSetMode, row.set_mode);
    ASSERT_TRUE(WaitForTick(refreshed));
    EXPECT_EQ(SendMessageW(Control(refreshed, ControlId::ComboBox1), CB_GETCURSEL, 0, 0),
              row.selected)
        << "after a tick";
  }
}

// The keyboard: the host's loop runs no dialog navigation, so the window does. Tab and
// Shift+Tab go round the controls that can take the focus, in the layout's order.
TEST_F(ControlWindow, TabGoesRoundTheEnabledControls) {
  for (const bool dispatcher : {false, true}) {
    SCOPED_TRACE(dispatcher ? "boxes enabled" : "boxes disabled");
    fixture::HostObject object;
    PlainCabinet(object);
    if (dispatcher) object.SetValue(toran::device::piSetMode, 2.0);  // the boxes open enabled
    HWND form = Open(object);
    ASSERT_NE(form, nullptr);
    SetForegroundWindow(form);
    PumpFor(100);
    std::vector<ControlId> order = {ControlId::ComboBox1};
    if (dispatcher)
      order.insert(order.end(), {ControlId::CheckBox1, ControlId::CheckBox2, ControlId::CheckBox3});
    order.push_back(ControlId::PageControl1);
    ASSERT_EQ(GetFocus(), Control(form, ControlId::ComboBox1)) << "the opening focus";
    for (std::size_t i = 1; i <= order.size(); ++i) {
      Key(VK_TAB);
      EXPECT_EQ(GetFocus(), Control(form, order[i % order.size()])) << "Tab " << i;
    }
    for (std::size_t i = order.size(); i-- > 0;) {
      KeyWith(VK_SHIFT, VK_TAB);
      EXPECT_EQ(GetFocus(), Control(form, order[i])) << "Shift+Tab to " << i;
    }
    EXPECT_EQ(SendMessageW(Control(form, ControlId::ComboBox1), CB_GETCURSEL, 0, 0),
              dispatcher ? 2 : 1)
        << "Tab chose nothing";
    PostMessageW(form, toran::kWmFormClosed, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(form); }, 3000));
  }
}

// Alt+F4 and Escape close the window right after it opens, with the focus in the mode list,
// by the path of the close box: the host hears of it once.
TEST_F(ControlWindow, AltF4AndEscapeCloseTheWindow) {
  const struct {
    const char* name;
    WORD modifier, key;
  } kRows[] = {{"Alt+F4", VK_MENU, VK_F4}, {"Escape", 0, VK_ESCAPE}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    host.closed.clear();
    HWND form = Open(cabinet);
    ASSERT_NE(form, nullptr);
    SetForegroundWindow(form);
    PumpFor(100);
    ASSERT_EQ(GetFocus(), Control(form, ControlId::ComboBox1));
    if (row.modifier != 0)
      KeyWith(row.modifier, row.key);
    else
      Key(row.key);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(form); }, 3000));
    EXPECT_EQ(host.closed, std::vector<HWND>{form});
  }
  // from a check box as well
  host.closed.clear();
  cabinet.SetValue(toran::device::piSetMode, 2.0);
  HWND form = Open(cabinet);
  SetForegroundWindow(form);
  PumpFor(100);
  SetFocus(Control(form, ControlId::CheckBox2));
  KeyWith(VK_MENU, VK_F4);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(form); }, 3000));
  EXPECT_EQ(host.closed, std::vector<HWND>{form});
}

// Another thread of the test watches for the menu for up to 3 s: the menu's own loop runs on
// the test's thread. It releases the Alt key that the test holds, and once the menu shows it
// cancels it (Wine's menu loop under Xvfb does not take a synthetic Escape).
volatile LONG menu_seen = 0;
void SendKey(WORD vk, DWORD flags) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = flags;
  SendInput(1, &in, sizeof in);
}
bool MenuShown() {
  HWND menu = FindWindowW(L"#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu);
}
DWORD WINAPI EscapeFromMenu(void* form) {
  for (int i = 0; i < 150 && !MenuShown(); ++i) Sleep(20);
  SendKey(VK_MENU, KEYEVENTF_KEYUP);
  if (MenuShown()) {
    menu_seen = 1;
    // the menu's loop dispatches this to the window, whose default handling ends the menu
    for (int i = 0; i < 150 && MenuShown(); ++i) {
      PostMessageW(static_cast<HWND>(form), WM_CANCELMODE, 0, 0);
      Sleep(20);
    }
  }
  return 0;
}

// Alt+Space opens the window's system menu from the mode list; Escape closes the menu and leaves
// the window open.
TEST_F(ControlWindow, AltSpaceOpensTheSystemMenu) {
  HWND form = Open(cabinet);
  ASSERT_NE(form, nullptr);
  SetForegroundWindow(form);
  PumpFor(100);
  ASSERT_EQ(GetFocus(), Control(form, ControlId::ComboBox1));
  menu_seen = 0;
  toran::platform::UniqueKernelHandle watcher(
      CreateThread(nullptr, 0, &EscapeFromMenu, form, 0, nullptr));
  ASSERT_TRUE(watcher);
  SendKey(VK_MENU, 0);
  Key(VK_SPACE);
  PumpUntil([&] { return WaitForSingleObject(watcher.get(), 0) == WAIT_OBJECT_0; }, 4000);
  watcher.reset();
  PumpFor(200);
  EXPECT_EQ(menu_seen, 1);
  EXPECT_TRUE(IsWindow(form));
  EXPECT_TRUE(host.closed.empty());
}

// The window lives in the host's message loop, whatever floating-point state the host's thread
// has: with a VCL host's unmasked exceptions and NaN and infinities in the record, its ticks, a
// choice in the mode list and a click on a box raise nothing, show and write what they do under
// the default state, and leave the thread's state as it was.
TEST_F(ControlWindow, HostileRecordUnderTheVclState) {
  struct Seen {
    std::wstring clock, fault, mode;
    double set_mode, set_out1, set_out2;
    std::uint8_t exchange_enabled;
    int selected;
    wine_host::FpAfter after;
  };
  auto run = [&](const wine_host::FpState& state) {
    fixture::HostObject object;
    PlainCabinet(object);
    object.SetValue(toran::device::piTime, std::nan(""));
    object.SetValue(toran::device::piFault, HUGE_VAL);
    object.SetValue(toran::device::piMode, -HUGE_VAL);
    object.SetValue(toran::device::piSetMode, std::nan(""));
    object.SetValue(toran::device::piSetOut1, -HUGE_VAL);
    object.SetValue(toran::device::piSetOut2, std::nan(""));
    object.SetValue(toran::device::piOut1, std::nan(""));
    object.SetValue(toran::device::piInA, HUGE_VAL);
    object.SetSetting(toran::device::piInA, std::nan(""));
    object.SetLastExchange(std::nan(""));
    Seen seen{};
    HWND form = nullptr;
    seen.after = wine_host::RunUnder(state, [&] {
      form = Open(object);
      if (form == nullptr) return;
      SetForegroundWindow(form);
      WaitForTick(form, 2500);
      WaitForTick(form, 2500);
      HWND combo = Control(form, ControlId::ComboBox1);
      LeftClickAt(CentreOf(combo));
      if (PumpUntil([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 1000)) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        GetComboBoxInfo(combo, &info);
        RECT item{};
        SendMessageW(info.hwndList, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
        POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        ClientToScreen(info.hwndList, &at);
        LeftClickAt(at);
      }
      LeftClickAt(CentreOf(Control(form, ControlId::CheckBox2)));
      WaitForTick(form, 2500);
    });
    EXPECT_NE(form, nullptr);
    if (form == nullptr) return seen;
    seen.clock = TextOf(Control(form, ControlId::Label17));
    seen.fault = TextOf(Control(form, ControlId::Label16));
    seen.mode = TextOf(Control(form, ControlId::Label20));
    seen.selected =
        static_cast<int>(SendMessageW(Control(form, ControlId::ComboBox1), CB_GETCURSEL, 0, 0));
    seen.set_mode = object.Value(toran::device::piSetMode);
    seen.set_out1 = object.Value(toran::device::piSetOut1);
    seen.set_out2 = object.Value(toran::device::piSetOut2);
    seen.exchange_enabled = object.ExchangeEnabled();
    PostMessageW(form, toran::kWmFormClosed, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(form); }, 3000));
    return seen;
  };
  wine_host::FpExceptionCounter counter;
  const Seen expected = run(wine_host::kDefaultFp);
  EXPECT_EQ(expected.selected, 2) << "the dispatcher's choice was not made";
  EXPECT_EQ(expected.set_out2, 1.0) << "the click on the box was not applied";
  // the VCL host's state, and that state truncating at 24-bit precision
  for (const wine_host::CallerState& caller :
       {wine_host::kCallerStates[1], wine_host::kCallerStates[5]}) {
    SCOPED_TRACE(caller.name);
    wine_host::FpExceptionCounter::Reset();
    const Seen seen = run(caller.state);
    EXPECT_EQ(wine_host::FpExceptionCounter::Count(), 0) << "a floating-point exception";
    EXPECT_EQ(seen.after.state, seen.after.caller) << "the thread's state changed";
    EXPECT_EQ(seen.after.x87_flags, 0) << "an x87 exception left pending";
    EXPECT_EQ(seen.clock, expected.clock);
    EXPECT_EQ(seen.fault, expected.fault);
    EXPECT_EQ(seen.mode, expected.mode);
    EXPECT_EQ(seen.selected, expected.selected);
    EXPECT_EQ(seen.set_mode, expected.set_mode);
    EXPECT_EQ(seen.set_out1, expected.set_out1);
    EXPECT_EQ(seen.set_out2, expected.set_out2);
    EXPECT_EQ(seen.exchange_enabled, expected.exchange_enabled);
  }
}

}  // namespace
