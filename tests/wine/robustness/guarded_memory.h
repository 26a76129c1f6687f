#pragma once
// Blocks of host memory placed against no-access pages, so that a read or write one byte past a
// block's end (or, in the other placement, before its start) faults at once. A slot reserves
// its pages once; each case places a block of any size in it anew.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace robustness {

enum class Guard { After, Before };

class GuardedSlot {
 public:
  // Room for blocks of up to capacity bytes, with one no-access page on either side.
  GuardedSlot(std::string name, std::size_t capacity);
  ~GuardedSlot();
  GuardedSlot(const GuardedSlot&) = delete;
  GuardedSlot& operator=(const GuardedSlot&) = delete;

  // A block of size bytes, ending right before the guard page after the data (Guard::After) or
  // starting right after the guard page before it (Guard::Before). A block of 0 bytes always
  // stands at the page after: its first byte faults. The bytes are left as they were.
  std::span<std::uint8_t> Place(std::size_t size, Guard guard);
  std::span<std::uint8_t> block() const { return block_; }
  Guard guard() const { return guard_; }
  const std::string& name() const { return name_; }

  // Where an address lies, for a fault report ("offset 896 of the object record of 896 bytes"),
  // or empty when it is in neither guard page of this slot.
  std::string DescribeGuardHit(std::uintptr_t address) const;

 private:
  std::string name_;
  std::uint8_t* base_ = nullptr;  // the guard page before the data
  std::size_t data_bytes_ = 0;    // whole pages between the two guards
  std::span<std::uint8_t> block_;
  Guard guard_ = Guard::After;
};

}  // namespace robustness
