#pragma once
// The floating-point state a host's thread may hold when it calls the plug-in: the x87 control
// word and the SSE MXCSR. A VCL program runs with invalid operation, zero divide and overflow
// unmasked (0x1332 and 0x1900); others change the rounding or the x87 precision. The test sets
// one right before a call and reads both words and the pending exception flags right after it.
#include <cstdint>

namespace robustness {

struct FpState {
  const char* name;
  std::uint16_t x87_control;
  std::uint32_t mxcsr;
};

inline constexpr FpState kDefaultFpState = {"default", 0x037F, 0x1F80};
inline constexpr FpState kCallerFpStates[] = {
    kDefaultFpState,
    {"VCL (x87 0x1332, MXCSR 0x1900)", 0x1332, 0x1900},
    {"rounding toward zero", 0x0F7F, 0x7F80},
    {"rounding toward minus infinity", 0x077F, 0x3F80},
    {"x87 precision 24 bits", 0x007F, 0x1F80},
};

struct FpReading {
  std::uint16_t x87_control, x87_status;
  std::uint32_t mxcsr;
};

// Clears the pending x87 flags and sets both words; MXCSR's flags are cleared with it.
inline void SetFpState(const FpState& state) {
  asm volatile("fnclex\n\tfldcw %0\n\tldmxcsr %1" : : "m"(state.x87_control), "m"(state.mxcsr));
}

inline FpReading ReadFpState() {
  FpReading r;
  asm volatile("fnstcw %0\n\tfnstsw %1\n\tstmxcsr %2"
               : "=m"(r.x87_control), "=m"(r.x87_status), "=m"(r.mxcsr));
  return r;
}

}  // namespace robustness
