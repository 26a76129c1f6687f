#pragma once
// Numbers written in the tools' texts and command lines, judged alike everywhere: a whole
// number is decimal digits with an optional leading "-" (no "+", no blanks, no fraction), a
// finite number is what C++ reads as a decimal floating-point number ("2", "-0.5", "1e3"),
// never an infinity or a NaN. Nothing is returned for any other text or a value out of range.
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

namespace toran::host {

// text as a whole number from low to high (both included).
inline std::optional<long long> ParseWhole(
    std::string_view text, long long low = std::numeric_limits<long long>::min(),
    long long high = std::numeric_limits<long long>::max()) {
  long long value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// The same, as the type that holds the range (int, unsigned, std::uint16_t ...).
template <class Whole>
std::optional<Whole> ParseWholeAs(std::string_view text, long long low, long long high) {
  const auto value = ParseWhole(text, low, high);
  if (!value) return std::nullopt;
  return static_cast<Whole>(*value);
}

// text as a finite number.
inline std::optional<double> ParseFinite(std::string_view text) {
  double value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace toran::host
