#pragma once
// DefaultFloatingPointScope, POSIX side: the exports built into a native program run under the
// system's default floating-point environment (FE_DFL_ENV: every exception masked, rounding to
// nearest), whatever the calling thread has set, and the caller gets its own environment back.
//   on entry: the caller's environment is saved (on 32-bit x86 glibc's fenv_t holds the x87
//     environment and MXCSR together) and the default one is loaded;
//   on exit: the caller's environment is restored as it was, its own exception flags included,
//     which clears every flag raised by the plug-in's own work (fesetenv loads the status
//     flags and MXCSR from the saved environment; a separate feclearexcept measured as a
//     quarter of the scope's cost and changes nothing).
// The doubles of the device rules are computed in SSE registers (-mfpmath=sse), so the x87
// precision of the default environment (64 bits on Linux, 53 on Windows) changes no result.
// Scopes nest: an inner one saves and restores the default.
#include <cfenv>

namespace toran::platform {

class DefaultFloatingPointScope {
 public:
  DefaultFloatingPointScope() noexcept {
    std::fegetenv(&caller_);
    std::fesetenv(FE_DFL_ENV);
  }

  ~DefaultFloatingPointScope() { std::fesetenv(&caller_); }

  DefaultFloatingPointScope(const DefaultFloatingPointScope&) = delete;
  DefaultFloatingPointScope& operator=(const DefaultFloatingPointScope&) = delete;

 private:
  std::fenv_t caller_{};
};

}  // namespace toran::platform
