#pragma once
// DefaultFloatingPointScope: the plug-in's code runs under the default floating-point state,
// whatever the host's thread has set, and the host gets its own state back untouched.
//
// Hosts built with Delphi's VCL unmask the invalid-operation, zero-divide and overflow
// exceptions (x87 control word 0x1332, and MXCSR 0x1900 from newer compilers): a NaN that the
// host was free to store in a record would then trap inside the plug-in. Its rounding and
// precision settings would change computed date-times as well. So every way in which the host's
// thread enters the plug-in (each export, each window and subclass procedure) opens one scope:
//   on entry: the caller's x87 environment and MXCSR are saved, pending x87 exceptions cleared,
//     and the defaults loaded: all exceptions masked, round to nearest, 53-bit precision;
//   on exit: the exception flags raised by the plug-in's own work are cleared first (an x87
//     exception left pending under an unmasked control word would trap at the host's next
//     floating-point instruction, far from here), then the caller's words are restored.
// Scopes nest: an inner one saves and restores the defaults.
#include <cstdint>

namespace toran::platform {

class DefaultFloatingPointScope {
 public:
  static constexpr std::uint16_t kDefaultX87Control = 0x027F;  // masked, nearest, 53 bits
  static constexpr std::uint32_t kDefaultMxcsr = 0x1F80;       // masked, nearest, no flags

  DefaultFloatingPointScope() noexcept {
#if defined(__i386__) || defined(__x86_64__)
    // fnstenv stores the environment and then masks every x87 exception; fnclex drops any
    // exception the caller left pending, so none can fire at the plug-in's first instruction.
    __asm__ __volatile__("fnstenv %0\n\tfnclex" : "=m"(x87_environment_) : : "memory");
    __asm__ __volatile__("stmxcsr %0" : "=m"(caller_mxcsr_) : : "memory");
    const std::uint16_t control = kDefaultX87Control;
    const std::uint32_t mxcsr = kDefaultMxcsr;
    __asm__ __volatile__("fldcw %0" : : "m"(control) : "memory");
    __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr) : "memory");
#endif
  }

  ~DefaultFloatingPointScope() {
#if defined(__i386__) || defined(__x86_64__)
    // The caller's MXCSR carries its own flags, so loading it drops the plug-in's; the x87
    // flags are cleared before the caller's environment (control and status words) returns.
    __asm__ __volatile__("fnclex" : : : "memory");
    __asm__ __volatile__("ldmxcsr %0" : : "m"(caller_mxcsr_) : "memory");
    __asm__ __volatile__("fldenv %0" : : "m"(x87_environment_) : "memory");
#endif
  }

  DefaultFloatingPointScope(const DefaultFloatingPointScope&) = delete;
  DefaultFloatingPointScope& operator=(const DefaultFloatingPointScope&) = delete;

 private:
  // The 32-bit protected-mode x87 environment: control, status and tag words, the last
  // instruction and operand pointers.
  struct X87Environment {
    std::uint32_t words[7];
  };
  X87Environment x87_environment_{};
  std::uint32_t caller_mxcsr_ = kDefaultMxcsr;
};

}  // namespace toran::platform
