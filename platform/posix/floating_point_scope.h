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
// On x86 a caller already in the default modes (a host loop calls the exports some hundred
// thousand times a second so) takes a short way: nothing is loaded on entry, and on exit
// MXCSR (modes and flags) goes back as it was and the x87 flags the plug-in raised are cleared.
// The whole environment's save and loads (fnstenv, fldenv) cost more than most calls they
// guard. A caller with other modes, or with x87 flags pending, takes the whole way above.
// The doubles of the device rules are computed in SSE registers (-mfpmath=sse), so the x87
// precision of the default environment (64 bits on Linux, 53 on Windows) changes no result.
// Scopes nest: an inner one saves and restores the default.
#include <cfenv>
#include <cstdint>

namespace toran::platform {

#if defined(__i386__) || defined(__x86_64__)

namespace x86 {

// The x87 control word's masks, precision and rounding, and MXCSR's modes (masks, rounding,
// flush-to-zero, denormals-are-zero) as FE_DFL_ENV sets them.
inline constexpr std::uint16_t kX87Modes = 0x0F3F, kX87DefaultModes = 0x033F;
inline constexpr std::uint16_t kX87Flags = 0x003F;
inline constexpr std::uint32_t kSseModes = 0xFFC0, kSseDefaultModes = 0x1F80;

inline std::uint16_t X87Control() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}
inline std::uint16_t X87Status() {
  std::uint16_t word;
  asm volatile("fnstsw %0" : "=m"(word));
  return word;
}
inline std::uint32_t Mxcsr() {
  std::uint32_t word;
  asm volatile("stmxcsr %0" : "=m"(word));
  return word;
}

}  // namespace x86

class DefaultFloatingPointScope {
 public:
  DefaultFloatingPointScope() noexcept
      : x87_control_(x86::X87Control()), mxcsr_(x86::Mxcsr()) {
    short_way_ = (x87_control_ & x86::kX87Modes) == x86::kX87DefaultModes &&
                 (mxcsr_ & x86::kSseModes) == x86::kSseDefaultModes &&
                 (x86::X87Status() & x86::kX87Flags) == 0;
    if (short_way_) return;
    std::fegetenv(&caller_);
    std::fesetenv(FE_DFL_ENV);
  }

  ~DefaultFloatingPointScope() {
    if (!short_way_) {
      std::fesetenv(&caller_);
      return;
    }
    if (x86::Mxcsr() != mxcsr_) asm volatile("ldmxcsr %0" : : "m"(mxcsr_));
    if ((x86::X87Status() & x86::kX87Flags) != 0) asm volatile("fnclex");
    if (x86::X87Control() != x87_control_) asm volatile("fldcw %0" : : "m"(x87_control_));
  }

  DefaultFloatingPointScope(const DefaultFloatingPointScope&) = delete;
  DefaultFloatingPointScope& operator=(const DefaultFloatingPointScope&) = delete;

 private:
  std::uint16_t x87_control_;
  std::uint32_t mxcsr_;
  bool short_way_ = false;
  std::fenv_t caller_{};
};

#else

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

#endif

}  // namespace toran::platform
