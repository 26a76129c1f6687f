#pragma once
// TDrawThread: the control window's tick thread. It posts WM_PARAMS_TICK to its window at once
// and then once a second until it is asked to stop; it touches no record and no control. A stop
// request wakes its sleep, so it ends within one sleep period and posts nothing after it has
// seen the request. Destroying it stops it and waits for its end.
#include <windows.h>

#include <atomic>

#include "platform/win32/unique_handle.h"

namespace toran::window {

class TDrawThread {
 public:
  explicit TDrawThread(HWND form_wnd);
  ~TDrawThread();
  TDrawThread(const TDrawThread&) = delete;
  TDrawThread& operator=(const TDrawThread&) = delete;

  // Starts the thread; false when the system refused it.
  bool Start();
  // Asks the thread to stop and waits until it has ended.
  void StopAndWait();

 private:
  static DWORD WINAPI ThreadProc(void* self);
  void Execute();

  const HWND FormWnd;  // set before the thread starts, never changed
  std::atomic<bool> stop_requested_{false};
  platform::UniqueKernelHandle wake_;  // set by a stop request, ends the current sleep
  platform::UniqueKernelHandle thread_;
};

}  // namespace toran::window
