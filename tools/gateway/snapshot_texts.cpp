#include "tools/gateway/snapshot_texts.h"

#include <utility>

namespace toran::gateway {

void SnapshotTexts::Assign(const std::array<std::string_view, kCount>& texts) {
  std::size_t size = 0;
  for (const std::string_view text : texts) size += text.size();
  // A new string reserved to the size holds exactly that (a string grown in place doubles its
  // buffer); swapped in, since a short one moved would be copied into the old buffer.
  std::string bytes;
  bytes.reserve(size);
  for (std::size_t i = 0; i < kCount; ++i) {
    bytes += texts[i];
    ends_[i] = static_cast<std::uint32_t>(bytes.size());
  }
  bytes_.swap(bytes);
}

void SnapshotTexts::Set(std::size_t index, std::string_view text) {
  std::array<std::string_view, kCount> texts;
  for (std::size_t i = 0; i < kCount; ++i) texts[i] = i == index ? text : std::as_const(*this)[i];
  Assign(texts);
}

}  // namespace toran::gateway
