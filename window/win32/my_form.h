#pragma once
// TMyForm: the dispatcher's control window for one object, in raw Win32. It lives on the
// host's user-interface thread; its tick thread only posts WM_PARAMS_TICK to it. The object
// record is the host's and is valid while the window is open.
#include <windows.h>

#include <memory>

#include "host_interface/host_records.h"
#include "platform/win32/unique_handle.h"
#include "window/control_layout.h"
#include "window/form_rules.h"
#include "window/win32/draw_thread.h"
#include "window/win32/guarded_procedure.h"

namespace toran::window {

class TMyForm {
 public:
  // ShowModalForm: the new window, shown modeless, or null when the object is null or the
  // window cannot be made.
  static HWND Open(HWND host_wnd, TObjectRec* object);

 private:
  TMyForm() = default;

  // The window's handling (its procedure is GuardedWindowProc of it).
  static Handled WindowMessage(HWND window, UINT message, WPARAM wp, LPARAM lp);
  class MessageInHand;
  // The controls' handlings (Subclass); their data is the form.
  static Handled CheckBoxMessage(HWND box, UINT message, WPARAM wp, LPARAM lp, DWORD_PTR form);
  static Handled KeyboardMessage(HWND control, UINT message, WPARAM wp, LPARAM lp, DWORD_PTR form);
  LRESULT Dispatch(UINT message, WPARAM wp, LPARAM lp);

  bool CreateControls();
  // The member that keeps a control's handle; null for an id the form keeps none for.
  HWND* SlotOf(ControlId id);
  HWND CreateControl(const ControlLayout& row);
  bool LoadPictures();

  // The handlers.
  bool FormCreate();
  void FormClose();
  void ComboBox1Change();
  void CheckBox1MouseDown();
  void RefreshParams();
  void ApplyControls();

  // The keys the window takes from whichever of its windows has the focus: Tab and Shift+Tab,
  // Escape, Alt+F4 and Alt+Space. True when the key was taken.
  bool HandleKey(HWND from, UINT message, WPARAM wp);
  void MoveFocus(HWND from, bool backwards);

  ControlStates ReadControls() const;
  void ShowControls(const ControlStates& states, bool set_mode);
  void DrawMimic();
  void SetLabel(HWND label, const std::string& text);

  HWND handle_ = nullptr;
  HWND HostWnd = nullptr;
  TObjectRec* ObjectRec = nullptr;  // the host's; not owned
  std::unique_ptr<TDrawThread> DrawThread;

  HWND PageControl1 = nullptr, TabSheet1 = nullptr, Image1 = nullptr, Image2 = nullptr;
  HWND GroupBox1 = nullptr, ComboBox1 = nullptr;
  HWND CheckBoxes[3] = {};
  HWND Label16 = nullptr, Label17 = nullptr, Label20 = nullptr;
  HWND pressed_box_ = nullptr;      // the box on which a mouse button went down
  HWND focus_when_left_ = nullptr;  // the control that had the focus when the window lost it

  platform::UniqueFont regular_font_, bold_font_;
  platform::UniqueBrush ground_brush_;
  platform::UniqueIcon big_icon_, small_icon_;
  platform::UniqueImageList ImageList1, ImageList2;
  platform::UniqueBitmap image1_picture_;  // the background, on which the diagram is composed
  platform::UniqueBitmap image2_picture_;  // the composed diagram shown; made on first use

  // The form's life. Open: shown, ticking. Closing: told to close, it tells the host, which may
  // destroy the window meanwhile. Closed: the host told, the window hidden, its release posted.
  // Gone: the window is destroyed; the form is freed when the last handling of the window's
  // messages has returned.
  enum class Life { Open, Closing, Closed, Gone };
  Life life_ = Life::Open;
  int messages_in_hand_ = 0;  // see MessageInHand
};

}  // namespace toran::window
