#pragma once
// A vectored exception handler for the robustness run. An exception raised in the plug-in's
// image, or an access to one of the guard pages from anywhere, is a fault of the plug-in: the
// handler prints the seed, the case and the call that was running and where the access landed,
// and ends the process with exit code 3 (there is no sound way to resume the faulting code, and
// the run's result is already known). Every other exception is left to its own handlers: Wine
// raises and handles some inside its own code.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "tests/wine/robustness/guarded_memory.h"

namespace robustness {

class FaultWatch {
 public:
  FaultWatch(HMODULE plugin, std::uint64_t seed, std::vector<const GuardedSlot*> slots);
  ~FaultWatch();
  FaultWatch(const FaultWatch&) = delete;
  FaultWatch& operator=(const FaultWatch&) = delete;

  // What runs now, printed with a fault: "case 17 call 2: ConvertToIn(count 12, 12 bytes)".
  static void SetCall(std::uint64_t case_number, int call, const char* text);
  static const char* Call();
};

}  // namespace robustness
