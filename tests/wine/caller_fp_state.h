#pragma once
// The floating-point state of a host's thread, as a test host sets it before a call into the
// plug-in and reads it afterwards: the x87 control word, the x87 status word's exception flags,
// and MXCSR. And a vectored handler that counts floating-point exceptions instead of letting
// them end the test program: it masks them in the faulting context and lets the instruction
// run again, so that one trap fails a check rather than the whole run.
#include <windows.h>

#include <cstdint>

namespace wine_host {

struct FpState {
  std::uint16_t x87_control;
  std::uint32_t mxcsr;
  bool operator==(const FpState&) const = default;
};

// The caller states a host's thread may be in when it calls an export.
struct CallerState {
  const char* name;
  FpState state;
};
inline constexpr FpState kDefaultFp{0x027F, 0x1F80};
inline constexpr CallerState kCallerStates[] = {
    {"default", kDefaultFp},
    // invalid operation, zero divide and overflow unmasked, as a VCL program runs
    {"VCL", {0x1332, 0x1900}},
    {"truncate", {0x0E7F, 0x7F80}},
    {"toward minus infinity", {0x067F, 0x3F80}},
    {"24-bit precision", {0x007F, 0x1F80}},
    {"VCL, truncating, 24 bits", {0x1C32, 0x7900}},
};

inline void LoadFpState(const FpState& s) {
  __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(s.x87_control) : "memory");
  __asm__ __volatile__("ldmxcsr %0" : : "m"(s.mxcsr) : "memory");
}

// What a call left behind: both control words and the x87 exception flags (status bits 0-5 and
// the summary bit 7). The SSE flags are part of MXCSR.
struct FpAfter {
  FpState state;
  std::uint16_t x87_flags;
  FpState caller;  // the caller's words as the processor holds them (reserved bits included)
};

inline FpAfter ReadFpState() {
  FpAfter after{};
  __asm__ __volatile__("fnstcw %0" : "=m"(after.state.x87_control) : : "memory");
  __asm__ __volatile__("stmxcsr %0" : "=m"(after.state.mxcsr) : : "memory");
  std::uint16_t status = 0;
  __asm__ __volatile__("fnstsw %0" : "=m"(status) : : "memory");
  after.x87_flags = status & 0xBF;
  return after;
}

// Runs call under the caller state and reports the state it left; the test's own state is the
// default again afterwards. call must do no floating-point work of its own.
template <typename Call>
FpAfter RunUnder(const FpState& caller, Call&& call) {
  LoadFpState(caller);
  const FpState held = ReadFpState().state;
  call();
  FpAfter after = ReadFpState();
  after.caller = held;
  LoadFpState(kDefaultFp);
  return after;
}

// Counts floating-point exceptions raised anywhere in the process while it lives.
class FpExceptionCounter {
 public:
  FpExceptionCounter() { handler_ = AddVectoredExceptionHandler(1, &Handler); }
  ~FpExceptionCounter() {
    if (handler_ != nullptr) RemoveVectoredExceptionHandler(handler_);
  }
  FpExceptionCounter(const FpExceptionCounter&) = delete;
  FpExceptionCounter& operator=(const FpExceptionCounter&) = delete;

  static long Count() { return count_; }
  static void Reset() { count_ = 0; }

 private:
  static LONG CALLBACK Handler(EXCEPTION_POINTERS* info) {
    switch (info->ExceptionRecord->ExceptionCode) {
      case EXCEPTION_FLT_INVALID_OPERATION:
      case EXCEPTION_FLT_DIVIDE_BY_ZERO:
      case EXCEPTION_FLT_OVERFLOW:
      case EXCEPTION_FLT_UNDERFLOW:
      case EXCEPTION_FLT_INEXACT_RESULT:
      case EXCEPTION_FLT_DENORMAL_OPERAND:
      case EXCEPTION_FLT_STACK_CHECK:
      case STATUS_FLOAT_MULTIPLE_TRAPS:
      case STATUS_FLOAT_MULTIPLE_FAULTS:
        break;
      default:
        return EXCEPTION_CONTINUE_SEARCH;
    }
    count_ = count_ + 1;
    CONTEXT& c = *info->ContextRecord;
    c.FloatSave.ControlWord |= 0x3F;
    c.FloatSave.StatusWord &= ~0x80FFu;
    // MXCSR lies at byte 24 of the FXSAVE area that the extended registers hold.
    auto* mxcsr = reinterpret_cast<DWORD*>(c.ExtendedRegisters + 24);
    *mxcsr = (*mxcsr | 0x1F80) & ~0x3Fu;
    return EXCEPTION_CONTINUE_EXECUTION;
  }

  PVOID handler_ = nullptr;
  static inline volatile long count_ = 0;
};

}  // namespace wine_host
