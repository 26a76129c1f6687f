#pragma once
// The run's random choices. Every case draws from a generator of its own, seeded from the run's
// seed and the case's number, so that one case can be repeated alone. Ranges are taken by plain
// modulo of the engine's 64-bit output, which std::mt19937_64 fixes exactly, so a seed gives the
// same inputs with any standard library.
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace robustness {

class Random {
 public:
  Random(std::uint64_t seed, std::uint64_t case_number);

  std::uint64_t Bits() { return engine_(); }
  std::uint32_t Below(std::uint32_t n) {
    return n == 0 ? 0 : static_cast<std::uint32_t>(Bits() % n);
  }
  bool Percent(std::uint32_t p) { return Below(100) < p; }
  std::int32_t Between(std::int32_t low, std::int32_t high);  // both included
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Bits()); }
  template <typename T, std::size_t N>
  const T& Pick(const T (&table)[N]) {
    return table[Below(N)];
  }

  // A double a host might hold or a hostile one: small integers and halves, -1, the values the
  // rules single out, NaN, infinities, denormals, huge values, or any 64 bits.
  double Value();
  // A two-state value: mostly 0.0 or 1.0.
  double TwoState();
  // A 32-bit argument: small, near a limit, or any.
  std::int32_t Argument(std::int32_t usual_low, std::int32_t usual_high);

 private:
  std::mt19937_64 engine_;
};

// The contents of a schedule file: valid, truncated, garbage, with huge counts or offsets, or
// with records that run past the end.
std::vector<std::uint8_t> RandomScheduleFile(Random& random);

// A reply: mostly a near-valid 20-byte frame with a few bytes changed; count is what the host
// says it received, bytes what its buffer really holds (never more than count when count is
// small, at least 20 and few when count is huge).
struct RandomReply {
  std::vector<std::uint8_t> bytes;
  std::int32_t count = 0;
};
RandomReply RandomReplyBytes(Random& random);

}  // namespace robustness
