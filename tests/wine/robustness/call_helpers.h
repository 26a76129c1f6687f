/*
 * Classifies doubles for the checks and turns bytes, names and numbers into text for the messages.
 */
#pragma once
// Small helpers of the robustness run's checks and call texts.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "tests/wine/robustness/guarded_memory.h"

namespace robustness {

// The longest address a request frame holds.
inline constexpr std::size_t kMaxAddress = 243;

// Exact comparison: 0.9999 and NaN fail, negative zero passes.
inline bool IsTwoState(double v) {
  return v == 0.0 || v == 1.0;
}

// The finite test is needed because trunc leaves an infinity unchanged, which would then count as
// whole.
inline bool IsWholeNumber(double v) {
  return std::isfinite(v) && std::trunc(v) == v;
}

inline std::string Hex(const std::uint8_t* bytes, std::size_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (i != 0) text += ' ';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

inline std::string Join(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Seventeen significant digits tell any two different doubles apart, so a value just off 1.0 is
// not printed as 1.
inline std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

inline const char* GuardName(Guard g) {
  return g == Guard::After ? "guard after" : "guard before";
}

}  // namespace robustness
