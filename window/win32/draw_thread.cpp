#include "window/win32/draw_thread.h"

#include "host_interface/host_messages.h"

namespace toran::window {
namespace {
constexpr DWORD kTickPeriodMs = 1000;
}

TDrawThread::TDrawThread(HWND form_wnd)
    : FormWnd(form_wnd), wake_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

TDrawThread::~TDrawThread() {
  StopAndWait();
}

bool TDrawThread::Start() {
  if (!wake_ || thread_) return false;
  // A new thread starts with the system's default floating-point state, not the host's: the
  // tick thread needs no scope of its own (it only posts and waits).
  thread_.reset(CreateThread(nullptr, 0, &TDrawThread::ThreadProc, this, 0, nullptr));
  return static_cast<bool>(thread_);
}

void TDrawThread::StopAndWait() {
  stop_requested_ = true;
  if (wake_) SetEvent(wake_.get());
  if (thread_) {
    WaitForSingleObject(thread_.get(), INFINITE);
    thread_.reset();
  }
}

DWORD WINAPI TDrawThread::ThreadProc(void* self) {
  try {
    static_cast<TDrawThread*>(self)->Execute();
  } catch (...) {
  }
  return 0;
}

void TDrawThread::Execute() {
  for (;;) {
    PostMessageW(FormWnd, kWmParamsTick, 0, 0);
    WaitForSingleObject(wake_.get(), kTickPeriodMs);
    if (stop_requested_) return;
  }
}

}  // namespace toran::window
