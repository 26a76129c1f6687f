/*
 * Keeps one run of pages with a no-access page at each end and sets a block against either end.
 * The constructor fixes the layout that Place and DescribeGuardHit compute from, and it calls
 * Place last because Place needs base_ and data_bytes_.
 */
#include "tests/wine/robustness/guarded_memory.h"

#include <stdexcept>

namespace robustness {
namespace {

constexpr std::size_t kPage = 4096;

}  // namespace

GuardedSlot::GuardedSlot(std::string name, std::size_t capacity) : name_(std::move(name)) {
  // Rounds up to whole pages, since protection works by page: 5000 gives 9095 / 4096 = 2 pages, or
  // 8192 bytes.
  data_bytes_ = (capacity + kPage - 1) / kPage * kPage;
  if (data_bytes_ == 0) data_bytes_ = kPage;
  base_ = static_cast<std::uint8_t*>(
      VirtualAlloc(nullptr, data_bytes_ + 2 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (base_ == nullptr) throw std::runtime_error("VirtualAlloc failed for " + name_);
  DWORD old = 0;
  if (!VirtualProtect(base_, kPage, PAGE_NOACCESS, &old) ||
      !VirtualProtect(base_ + kPage + data_bytes_, kPage, PAGE_NOACCESS, &old))
    throw std::runtime_error("VirtualProtect failed for " + name_);
  Place(0, Guard::After);
}

GuardedSlot::~GuardedSlot() {
  if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
}

std::span<std::uint8_t> GuardedSlot::Place(std::size_t size, Guard guard) {
  if (size > data_bytes_) throw std::length_error("block too large for " + name_);
  std::uint8_t* const data = base_ + kPage;
  guard_ = size == 0 ? Guard::After : guard;
  // With 8192 data bytes, an 896-byte block under Guard::After starts at data + 7296.
  block_ = {guard_ == Guard::After ? data + data_bytes_ - size : data, size};
  return block_;
}

std::string GuardedSlot::DescribeGuardHit(std::uintptr_t address) const {
  const auto before = reinterpret_cast<std::uintptr_t>(base_);
  const auto after = before + kPage + data_bytes_;
  const bool hit = (address >= before && address < before + kPage) ||
                   (address >= after && address < after + kPage);
  if (!hit) return {};
  // The difference is signed, so the byte just before a Guard::Before block is reported as offset
  // -1.
  const auto offset = static_cast<std::int64_t>(address) -
                      static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(block_.data()));
  return "offset " + std::to_string(offset) + " of the " + name_ + " of " +
         std::to_string(block_.size()) + " bytes";
}

}  // namespace robustness
