#pragma once
// A word the user may have meant: a mistyped keyword ("befor", "dusc") named with its fix.
#include <optional>
#include <span>
#include <string_view>

namespace toran::schedule {

// The word of `known` that `word` is at most two letters away from (a letter added, left out,
// changed or two swapped), the nearest first; nothing for a word near none of them, or for a
// word so short that any keyword is near it.
std::optional<std::string_view> NearWord(std::string_view word,
                                         std::span<const std::string_view> known);

}  // namespace toran::schedule
