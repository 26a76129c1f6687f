// The control window in the robustness run: opened on a case's records, closed by the host.

#include "device/catalogue.h"
#include "host_interface/host_messages.h"
#include "tests/wine/robustness/call_helpers.h"
#include "tests/wine/robustness/robustness_run.h"

namespace robustness {

using namespace toran;
using namespace toran::device;
using wine_host::Word;

void RobustnessRun::CallShowModalForm(Random& random) {
  // Case 0's window is a real one: it comes before the counts are taken.
  const bool null_object = case_ != 0 && random.Percent(10);
  // Long enough for a tick now and then (one a second).
  const int pump_ms = static_cast<int>(random.Below(1500));
  Begin(std::string("ShowModalForm(") + (null_object ? "null object" : "the case's object") +
        ", its messages dispatched for " + std::to_string(pump_ms) + " ms, " +
        GuardName(host_.slots()[0]->guard()) + ")");
  const GuardedHost::Snapshot before = host_.Take();
  const std::set<DWORD> threads = wine_host::ThreadsOfThisProcess();
  host_window_.closed.clear();
  const auto r =
      Call("ShowModalForm", {Word(host_window_.get()), null_object ? 0u : Word(host_.object())});
  CheckRemoved(r, 8);
  const auto form = reinterpret_cast<HWND>(r.eax);
  if (null_object) {
    if (form != nullptr) Fail("opened a window on a null object");
    return;
  }
  if (form == nullptr || !IsWindow(form)) return Fail("no window");
  ++tallies_["windows opened"];
  // The window's handlers run in the host's message loop, under whatever state its thread has.
  const wine_host::FpAfter after =
      wine_host::RunUnder(caller_fp_states_ ? fp_state_->state : wine_host::kDefaultFp,
                          [&] { wine_host::PumpFor(pump_ms); });
  CheckFpState(after);
  PostMessageW(form, toran::kWmFormClosed, 0, 0);
  if (!wine_host::PumpUntil([&] { return !IsWindow(form) && !host_window_.closed.empty(); }, 3000))
    return Fail("the window did not close within 3 s of WM_FORM_CLOSED");
  if (host_window_.closed.front() != form) Fail("WM_FORM_CLOSED named another window");
  CheckRecords(before, WindowFields());
  CheckHeldTexts(nullptr);
  // The tick thread ends with its window.
  if (!wine_host::PumpUntil(
          [&] {
            for (DWORD id : wine_host::ThreadsOfThisProcess())
              if (!threads.contains(id) && !wine_host::ThreadEnded(id)) return false;
            return true;
          },
          3000))
    Fail("a thread started by the window still runs 3 s after it closed");
}

}  // namespace robustness
