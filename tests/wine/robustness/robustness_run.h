#pragma once
// The robustness run: case after case, fresh random records in guarded slots and one to three
// random calls of the plug-in's exports on them, each checked for the bytes it wrote, the
// argument bytes it removed and what its result promises. The control window comes in sparingly
// (every 16384th case): opened on the case's records, its messages dispatched for up to 1.5 s
// (a tick comes once a second), closed again by posting it WM_FORM_CLOSED, with no input of
// ours; control_window_test drives it with real input.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/wine/caller_fp_state.h"
#include "tests/wine/control_window_host.h"
#include "tests/wine/plugin_library.h"
#include "tests/wine/robustness/guarded_host.h"
#include "tests/wine/robustness/map_surfaces.h"
#include "tests/wine/robustness/random_input.h"
#include "tests/wine/robustness/schedule_folder.h"

namespace robustness {

class RobustnessRun {
 public:
  // caller_fp_states: each case calls under one of the floating-point states a host's thread
  // may hold (wine_host::kCallerStates), and every call must give that state back exactly, with no
  // exception flag pending; otherwise every call runs under the default state.
  RobustnessRun(const wine_host::PluginLibrary& dll, std::uint64_t seed, bool caller_fp_states);

  // Slots whose guard pages the fault handler knows.
  std::vector<const GuardedSlot*> slots() const;

  void RunCase(std::uint64_t case_number);
  // One line per failed check, with the seed, the case, the call and what was wrong.
  const std::vector<std::string>& failures() const { return failures_; }
  std::uint64_t calls() const { return calls_; }
  // How often each outcome came up ("frames sent", "replies taken", ...), to show what the run
  // reached.
  std::string Tallies() const;

 private:
  struct HeldText {
    const char* address = nullptr;
    std::string copy;
  };

  void LayRecords(Random& random);
  std::string SchedulePath(Random& random);
  void CallConvertToOut(Random& random);
  void CallConvertToIn(Random& random);
  void CallGetParam(Random& random);
  void CallGetParamString(Random& random);
  void CallGetPicture(Random& random);
  void CallDescription(Random& random);
  void CallShowModalForm(Random& random);

  // An export called through the measuring thunk, under the case's floating-point state.
  wine_host::CallOutcome Call(const char* name, const std::vector<std::uint32_t>& words);
  // Checks that the thread's floating-point state is the case's, with no flag pending.
  void CheckFpState(const wine_host::FpAfter& after);
  // Names the call for the fault handler and for failures.
  void Begin(std::string text);
  void Fail(const std::string& what);
  void CheckRemoved(const wine_host::CallOutcome& outcome, int expected);
  void CheckRecords(const GuardedHost::Snapshot& before, const FieldSet& allowed);
  void CheckText(const char* text);
  // A text of one export stays as it was until that export's next call.
  void CheckHeldTexts(const HeldText* replaced);

  const wine_host::PluginLibrary& dll_;
  std::uint64_t seed_;
  bool caller_fp_states_;
  const wine_host::CallerState* fp_state_ = &wine_host::kCallerStates[0];
  GuardedHost host_;
  GuardedSlot reply_slot_{"reply bytes", 64};
  GuardedSlot output_slot_{"output buffer", 300};
  GuardedSlot buffer_variable_slot_{"buffer variable", 4};
  GuardedSlot length_slot_{"length variable", 4};
  ScheduleFolder folder_;
  std::vector<std::unique_ptr<MapSurface>> maps_;
  wine_host::HostWindow host_window_;
  HeldText param_text_, param_string_text_;
  double now_ = 0.0;
  std::uint64_t case_ = 0;
  int call_ = 0;
  std::uint64_t calls_ = 0;
  std::string call_text_;
  std::vector<std::string> failures_;
  std::map<std::string, std::uint64_t> tallies_;
};

}  // namespace robustness
