#pragma once
// The 24 texts of a cabinet's snapshot (UTF-8, what GetParam renders), kept one after another
// in one buffer of exactly their length: a site holds one of these a cabinet, and 24 strings
// of their own were 24 heap blocks a cabinet with their slack, most of these Russian texts being
// longer than a string's small buffer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace toran::gateway {

class SnapshotTexts {
 public:
  static constexpr std::size_t kCount = 24;

  // One text to assign: `texts[i] = "..."` replaces it and keeps the others.
  class Text {
   public:
    Text& operator=(std::string_view text) {
      texts_->Set(index_, text);
      return *this;
    }
    Text& operator=(const Text& other) { return *this = std::string_view(other); }
    operator std::string_view() const { return std::as_const(*texts_)[index_]; }

   private:
    friend class SnapshotTexts;
    Text(SnapshotTexts* texts, std::size_t index) : texts_(texts), index_(index) {}
    SnapshotTexts* texts_;
    std::size_t index_;
  };

  // Precondition for both: index below kCount. A view stays valid until a text is set.
  std::string_view operator[](std::size_t index) const {
    const std::uint32_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(bytes_.data() + begin, ends_[index] - begin);
  }
  Text operator[](std::size_t index) { return Text(this, index); }

  // Every text at once, in one new buffer (they may be views of this one's own).
  void Assign(const std::array<std::string_view, kCount>& texts);
  void Set(std::size_t index, std::string_view text);

 private:
  std::string bytes_;                         // the texts one after another
  std::array<std::uint32_t, kCount> ends_{};  // where each ends in bytes_
};

}  // namespace toran::gateway
