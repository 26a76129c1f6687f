#include "window/win32/my_form.h"

#include <commctrl.h>

#include <string>

#include "device/catalogue.h"
#include "host_interface/host_messages.h"
#include "platform/clock.h"
#include "platform/locale_formats.h"
#include "platform/win32/win1251_conversion.h"
#include "presentation/param_texts.h"
#include "window/label_texts.h"
#include "window/mimic.h"
#include "window/resource_ids.h"
#include "window/tab_order.h"
#include "window/win32/simple_controls.h"
#include "window/win32/this_module.h"

namespace toran::window {
namespace {

constexpr const wchar_t* kFormClass = L"ToranRazidTMyForm";
constexpr UINT kWmRelease = WM_APP + 1;  // the deferred release after the close handling
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_TOPMOST;
constexpr int kComboListHeight = 4 * kComboItemHeight + 8;  // room for the four items

// Handed through CreateWindowEx: attached says the window took the form at WM_NCCREATE and
// frees it once it is gone (see MessageInHand).
struct CreateParams {
  TMyForm* form;
  bool attached;
};

HFONT MakeFont(int weight) {
  const std::wstring face = platform::WideFromWin1251(kFontFace);
  // the texts are Russian: ask for the face's Cyrillic variant
  return CreateFontW(-kFontHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, face.c_str());
}

HBITMAP LoadPicture(int id) {
  return static_cast<HBITMAP>(
      LoadImageW(ThisModule(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// An image list of count images of width x height from one strip of the resources; the list
// holds its own copy of the strip.
HIMAGELIST LoadImageList(int id, int width, int height, int count) {
  platform::UniqueBitmap strip(LoadPicture(id));
  if (!strip) return nullptr;
  HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR24, count, 0);
  if (list != nullptr && ImageList_Add(list, strip.get(), nullptr) < 0) {
    ImageList_Destroy(list);
    return nullptr;
  }
  return list;
}

// The group box and the tab control frame other controls: they erase their ground in the
// window's colour, which the window's own erasing does not reach under them.
Handled GroundErasing(HWND frame, UINT message, WPARAM wp, LPARAM, DWORD_PTR) {
  if (message != WM_ERASEBKGND) return std::nullopt;
  RECT client{};
  GetClientRect(frame, &client);
  FillGround(reinterpret_cast<HDC>(wp), client);
  return 1;
}

HICON LoadIconSized(int size) {
  return static_cast<HICON>(
      LoadImageW(ThisModule(), MAKEINTRESOURCEW(TORAN_IDI_PALM_TREE), IMAGE_ICON, size, size, 0));
}

}  // namespace

HWND TMyForm::Open(HWND host_wnd, TObjectRec* object) {
  if (object == nullptr) return nullptr;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &GuardedWindowProc<&TMyForm::WindowMessage>;
  wc.hInstance = ThisModule();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kFormClass;
  if (!EnsureWindowClass(wc) || !RegisterSimpleControls()) return nullptr;

  RECT outer{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
  std::unique_ptr<TMyForm> owned(new TMyForm);
  CreateParams params{owned.get(), false};
  HWND window =
      CreateWindowExW(kFormExStyle, kFormClass, L"", kFormStyle, 0, 0, outer.right - outer.left,
                      outer.bottom - outer.top, nullptr, nullptr, ThisModule(), &params);
  if (params.attached) owned.release();  // the window frees it, also when creation failed
  if (window == nullptr) return nullptr;
  TMyForm& form = *params.form;

  SetWindowTextW(window, platform::WideFromWin1251(WindowTitle(*object)).c_str());
  form.ObjectRec = object;
  form.HostWnd = host_wnd;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  BringWindowToTop(window);
  SetFocus(form.ComboBox1);  // the first control of the tab order

  // Setting the controls runs no handler: nothing is applied here.
  const ControlStates opening = ControlStatesOf(*object);
  form.ShowControls(opening, true);
  const BOOL enabled = OutputBoxesEnabledAtOpening(opening) ? TRUE : FALSE;
  for (HWND box : form.CheckBoxes) EnableWindow(box, enabled);
  return window;
}

// Counts the window's messages whose handling runs, nested ones included (closing, the host may
// destroy the window while it is told). The last to return after the window has gone frees the
// form: the one place where it is freed.
class TMyForm::MessageInHand {
 public:
  explicit MessageInHand(TMyForm& form) : form_(form) { ++form_.messages_in_hand_; }
  MessageInHand(const MessageInHand&) = delete;
  MessageInHand& operator=(const MessageInHand&) = delete;
  ~MessageInHand() {
    if (--form_.messages_in_hand_ == 0 && form_.life_ == Life::Gone) delete &form_;
  }

 private:
  TMyForm& form_;
};

Handled TMyForm::WindowMessage(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_NCCREATE) {
    auto* params =
        static_cast<CreateParams*>(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams);
    params->attached = true;
    params->form->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(params->form));
    return std::nullopt;
  }
  auto* form = reinterpret_cast<TMyForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return std::nullopt;
  const MessageInHand in_hand(*form);
  return form->Dispatch(message, wp, lp);
}

LRESULT TMyForm::Dispatch(UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_CREATE:
      return CreateControls() && FormCreate() ? 0 : -1;
    case WM_CLOSE:
    case kWmFormClosed:
      FormClose();
      return 0;
    case kWmParamsTick:
      RefreshParams();
      return 0;
    case kWmRelease:
      DestroyWindow(handle_);
      return 0;
    case WM_DESTROY:
      DrawThread.reset();
      break;  // also when destroyed without a close
    case WM_NCDESTROY:
      SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
      life_ = Life::Gone;
      break;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lp) == ComboBox1 && HIWORD(wp) == CBN_SELCHANGE) {
        ComboBox1Change();
        return 0;
      }
      break;
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
      if (HandleKey(handle_, message, wp)) return 0;
      break;
    case WM_ACTIVATE:
      // as a dialog does: the focus comes back to the control that had it
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        focus_when_left_ = focus != nullptr && IsChild(handle_, focus) ? focus : nullptr;
      } else if (focus_when_left_ != nullptr && IsWindow(focus_when_left_) &&
                 IsWindowEnabled(focus_when_left_)) {
        SetFocus(focus_when_left_);
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC: {
      const auto dc = reinterpret_cast<HDC>(wp);
      SetBkColor(dc, kLavender);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(ground_brush_.get());
    }
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(handle_, &client);
      FillRect(reinterpret_cast<HDC>(wp), &client, ground_brush_.get());
      return 1;
    }
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wp, lp);
}

// ---- creation from the layout ----

bool TMyForm::CreateControls() {
  regular_font_.reset(MakeFont(FW_NORMAL));
  bold_font_.reset(MakeFont(FW_BOLD));
  ground_brush_.reset(CreateSolidBrush(kLavender));
  if (!ground_brush_) return false;
  for (const ControlLayout& row : ControlTable()) {
    HWND control = CreateControl(row);
    if (control == nullptr) return false;
    if (HWND* slot = SlotOf(row.id)) *slot = control;
  }
  // The frames lie under what they hold.
  SetWindowPos(GroupBox1, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(PageControl1, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  for (std::string_view item : ModeItems())
    SendMessageW(ComboBox1, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(platform::WideFromWin1251(item).c_str()));
  SendMessageW(ComboBox1, CB_SETITEMHEIGHT, 0, kComboItemHeight);
  SendMessageW(ComboBox1, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kComboItemHeight);

  // The controls are extended through the common controls' subclassing only: a control
  // subclassed twice runs the later procedure first, and the form's procedures get the form.
  const auto form = reinterpret_cast<DWORD_PTR>(this);
  Subclass<&GroundErasing>(GroupBox1, 0);
  Subclass<&GroundErasing>(PageControl1, 0);
  // Only a mouse-button release on a box applies it.
  for (HWND box : CheckBoxes) Subclass<&TMyForm::CheckBoxMessage>(box, form);
  // The controls that take the focus take the window's keys as well, before a box sees them.
  for (const ControlId id : TabCycle())
    Subclass<&TMyForm::KeyboardMessage>(GetDlgItem(handle_, static_cast<int>(id)), form);
  return LoadPictures();
}

HWND* TMyForm::SlotOf(ControlId id) {
  const struct {
    ControlId id;
    HWND* slot;
  } slots[] = {
      {ControlId::PageControl1, &PageControl1},
      {ControlId::TabSheet1, &TabSheet1},
      {ControlId::Image1, &Image1},
      {ControlId::Image2, &Image2},
      {ControlId::GroupBox1, &GroupBox1},
      {ControlId::ComboBox1, &ComboBox1},
      {kOutputBoxes[0], &CheckBoxes[0]},
      {kOutputBoxes[1], &CheckBoxes[1]},
      {kOutputBoxes[2], &CheckBoxes[2]},
      {ControlId::Label20, &Label20},
      {ControlId::Label17, &Label17},
      {ControlId::Label16, &Label16},
  };
  for (const auto& s : slots)
    if (s.id == id) return s.slot;
  return nullptr;
}

HWND TMyForm::CreateControl(const ControlLayout& row) {
  HWND parent = handle_;
  int left = row.left, top = row.top, width = row.width, height = row.height;
  if (row.parent == ControlId::GroupBox1) {
    // the group box only frames: its controls are the window's own, placed inside the frame
    const ControlLayout& group = LayoutOf(ControlId::GroupBox1);
    left += group.left;
    top += group.top;
  } else if (row.parent == ControlId::TabSheet1) {
    parent = TabSheet1;
  }

  const wchar_t* window_class = nullptr;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (row.visible ? WS_VISIBLE : 0) |
                (row.enabled ? 0 : WS_DISABLED) | (row.tab_order >= 0 ? WS_TABSTOP : 0);
  switch (row.kind) {
    case ControlKind::PageControl:
      window_class = WC_TABCONTROLW;
      style |= TCS_BUTTONS;
      break;
    case ControlKind::TabSheet: {
      window_class = kPageClass;
      style |= WS_CLIPCHILDREN;
      RECT page{};
      GetClientRect(PageControl1, &page);
      TabCtrl_AdjustRect(PageControl1, FALSE, &page);
      MapWindowPoints(PageControl1, handle_, reinterpret_cast<POINT*>(&page), 2);
      left = page.left, top = page.top;
      width = page.right - page.left, height = page.bottom - page.top;
      break;
    }
    case ControlKind::Image:
      window_class = kImageClass;
      break;
    case ControlKind::GroupBox:
      window_class = L"BUTTON";
      style |= BS_GROUPBOX;
      break;
    case ControlKind::ComboBox:
      window_class = WC_COMBOBOXW;
      style |= CBS_DROPDOWNLIST | WS_VSCROLL;
      height += kComboListHeight;  // a drop-down list's height includes its list
      break;
    case ControlKind::CheckBox:
      window_class = L"BUTTON";
      style |= BS_AUTOCHECKBOX;
      break;
    case ControlKind::Label:
      window_class = kLabelClass;
      break;
  }
  const std::wstring text =
      row.kind == ControlKind::TabSheet ? std::wstring() : platform::WideFromWin1251(row.text);
  HWND control =
      CreateWindowExW(0, window_class, text.c_str(), style, left, top, width, height, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), ThisModule(), nullptr);
  if (control == nullptr) return nullptr;
  HFONT font = row.font == FontStyle::Bold ? bold_font_.get() : regular_font_.get();
  if (row.kind == ControlKind::Label) SetLabelColour(control, row.colour);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (row.kind == ControlKind::PageControl) {
    std::wstring caption = platform::WideFromWin1251(row.text);
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = caption.data();
    SendMessageW(control, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&tab));
  }
  return control;
}

bool TMyForm::LoadPictures() {
  image1_picture_.reset(LoadPicture(TORAN_IDB_MIMIC_BACKGROUND));
  ImageList1.reset(LoadImageList(TORAN_IDB_SWITCH_IMAGES, 32, 32, kSwitchImageCount));
  ImageList2.reset(LoadImageList(TORAN_IDB_INSTRUMENT_IMAGES, 20, 24, kInstrumentImageCount));
  big_icon_.reset(LoadIconSized(32));
  small_icon_.reset(LoadIconSized(16));
  SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_.get()));
  SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.get()));
  return image1_picture_ && ImageList1 && ImageList2;
}

// ---- the handlers ----

bool TMyForm::FormCreate() {
  POINT cursor{};
  GetCursorPos(&cursor);
  RECT outer{};
  GetWindowRect(handle_, &outer);
  const Point at = PlaceAtCursor({cursor.x, cursor.y},
                                 {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                                 {outer.right - outer.left, outer.bottom - outer.top});
  SetWindowPos(handle_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  DrawThread = std::make_unique<TDrawThread>(handle_);
  return DrawThread->Start();
}

void TMyForm::FormClose() {
  if (life_ != Life::Open) return;  // a second close while closing changes nothing
  life_ = Life::Closing;
  DrawThread.reset();  // stops the thread and waits for its end
  SendMessageW(HostWnd, kWmFormClosed, reinterpret_cast<WPARAM>(handle_), 0);
  if (life_ == Life::Gone) return;  // the host destroyed the window while told
  life_ = Life::Closed;
  ShowWindow(handle_, SW_HIDE);
  // released after this handling has returned, never inside it
  if (!PostMessageW(handle_, kWmRelease, 0, 0)) DestroyWindow(handle_);
}

void TMyForm::ComboBox1Change() {
  if (ObjectRec == nullptr) return;
  const ControlStates controls = ReadControls();
  const BOOL enable = ChooseMode(*ObjectRec, controls) ? TRUE : FALSE;
  for (HWND box : CheckBoxes) EnableWindow(box, enable);
}

void TMyForm::CheckBox1MouseDown() {
  ApplyControls();
}

void TMyForm::ApplyControls() {
  if (ObjectRec != nullptr) window::ApplyControls(*ObjectRec, ReadControls());
}

void TMyForm::RefreshParams() {
  if (ObjectRec == nullptr || life_ != Life::Open) return;
  TObjectRec& object = *ObjectRec;
  ApplyTenSecondRule(object, ToDateTime(platform::LocalNow()));
  const double clock = Param(object, device::piTime).Value;
  SetLabel(Label17, ClockCaption(platform::LongTimeText(clock), platform::ShortDateText(clock)));
  SetLabel(Label16,
           FaultCaption(toran::presentation::FaultText(Param(object, device::piFault).Value)));
  SetLabel(Label20,
           ModeCaption(toran::presentation::ModeText(Param(object, device::piMode).Value)));
  DrawMimic();
  // while its list is open the dispatcher is choosing: the selection is left alone
  const bool dropped = SendMessageW(ComboBox1, CB_GETDROPPEDSTATE, 0, 0) != 0;
  ShowControls(ControlStatesOf(object), !dropped);
}

// ---- helpers ----

ControlStates TMyForm::ReadControls() const {
  ControlStates states;
  const LRESULT selected = SendMessageW(ComboBox1, CB_GETCURSEL, 0, 0);
  states.mode_index = selected == CB_ERR ? -1 : static_cast<int>(selected);
  for (std::size_t n = 0; n < 3; ++n)
    states.outputs[n] = SendMessageW(CheckBoxes[n], BM_GETCHECK, 0, 0) == BST_CHECKED;
  return states;
}

void TMyForm::ShowControls(const ControlStates& states, bool set_mode) {
  if (set_mode) SendMessageW(ComboBox1, CB_SETCURSEL, static_cast<WPARAM>(states.mode_index), 0);
  for (std::size_t n = 0; n < 3; ++n)
    SendMessageW(CheckBoxes[n], BM_SETCHECK, states.outputs[n] ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TMyForm::SetLabel(HWND label, const std::string& text) {
  const std::wstring wide = platform::WideFromWin1251(text);
  std::wstring shown(static_cast<std::size_t>(GetWindowTextLengthW(label)) + 1, L'\0');
  shown.resize(static_cast<std::size_t>(
      GetWindowTextW(label, shown.data(), static_cast<int>(shown.size()))));
  if (shown != wide) SetWindowTextW(label, wide.c_str());
}

void TMyForm::DrawMimic() {
  if (!image1_picture_ || !ImageList1 || !ImageList2) return;
  platform::WindowDc screen(Image2);
  platform::UniqueDc compose(CreateCompatibleDC(screen.get()));
  if (!compose) return;
  {
    platform::SelectedObject background(compose.get(), image1_picture_.get());
    for (const ImagePlacement& p : MimicPlacements(*ObjectRec))
      ImageList_Draw(p.list == ImageListId::Switches ? ImageList1.get() : ImageList2.get(), p.index,
                     compose.get(), p.x, p.y, ILD_NORMAL);
    if (!image2_picture_)
      image2_picture_.reset(CreateCompatibleBitmap(screen.get(), kMimicWidth, kMimicHeight));
    platform::UniqueDc shown(CreateCompatibleDC(screen.get()));
    if (!image2_picture_ || !shown) return;
    platform::SelectedObject picture(shown.get(), image2_picture_.get());
    BitBlt(shown.get(), 0, 0, kMimicWidth, kMimicHeight, compose.get(), 0, 0, SRCCOPY);
  }
  SetImageBitmap(Image2, image2_picture_.get());
}

Handled TMyForm::CheckBoxMessage(HWND box, UINT message, WPARAM wp, LPARAM lp,
                                 DWORD_PTR form_data) {
  auto* form = reinterpret_cast<TMyForm*>(form_data);
  const LRESULT result = DefSubclassProc(box, message, wp, lp);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      // the release comes to this box wherever the pointer is by then
      form->pressed_box_ = box;
      if (GetCapture() != box) SetCapture(box);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      // by now a left-button click inside the box has toggled it
      if (GetCapture() == box) ReleaseCapture();
      if (form->pressed_box_ == box) {
        form->pressed_box_ = nullptr;
        form->CheckBox1MouseDown();
      }
      break;
    default:
      break;
  }
  return result;
}

// ---- the keyboard ----

bool TMyForm::HandleKey(HWND from, UINT message, WPARAM wp) {
  switch (message) {
    case WM_KEYDOWN:
      if (wp == VK_TAB) {
        MoveFocus(from, GetKeyState(VK_SHIFT) < 0);
        return true;
      }
      // Escape closes the window as its close box does; in an open list it closes the list.
      if (wp == VK_ESCAPE) {
        if (from == ComboBox1 && SendMessageW(ComboBox1, CB_GETDROPPEDSTATE, 0, 0) != 0)
          return false;
        SendMessageW(handle_, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
      }
      return false;
    case WM_CHAR:
      // the characters of the keys taken above: no beep, no typing into the list
      return wp == L'\t' || (wp == 0x1B && from != ComboBox1);
    case WM_SYSKEYDOWN:
      // Alt+F4 reaches the window from every control (under Wine the list box swallows it)
      if (wp == VK_F4) {
        SendMessageW(handle_, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
      }
      return false;
    case WM_SYSCHAR:
      if (wp == L' ') {
        SendMessageW(handle_, WM_SYSCOMMAND, SC_KEYMENU, L' ');
        return true;
      }
      return false;
    default:
      return false;
  }
}

void TMyForm::MoveFocus(HWND from, bool backwards) {
  const auto from_id =
      from == handle_ ? ControlId::Window : static_cast<ControlId>(GetDlgCtrlID(from));
  const auto next = NextTabStop(from_id, backwards, [&](ControlId id) {
    HWND control = GetDlgItem(handle_, static_cast<int>(id));
    return control != nullptr && IsWindowVisible(control) && IsWindowEnabled(control);
  });
  if (!next) return;
  SetFocus(GetDlgItem(handle_, static_cast<int>(*next)));
  // a focus moved from the keyboard shows its focus rectangle
  SendMessageW(handle_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

Handled TMyForm::KeyboardMessage(HWND control, UINT message, WPARAM wp, LPARAM,
                                 DWORD_PTR form_data) {
  if (message != WM_KEYDOWN && message != WM_CHAR && message != WM_SYSKEYDOWN &&
      message != WM_SYSCHAR)
    return std::nullopt;
  auto* form = reinterpret_cast<TMyForm*>(form_data);
  if (form->HandleKey(control, message, wp)) return 0;
  return std::nullopt;
}

}  // namespace toran::window
