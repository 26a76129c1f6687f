#include "tools/schedule/near_word.h"

#include <algorithm>
#include <vector>

namespace toran::schedule {
namespace {

// Letters added, left out or changed, and two neighbours swapped, to turn a into b.
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string_view> NearWord(std::string_view word,
                                         std::span<const std::string_view> known) {
  if (word.size() < 3) return std::nullopt;
  std::optional<std::string_view> best;
  std::size_t best_distance = 3;
  for (const std::string_view k : known) {
    const std::size_t allowed = k.size() <= 5 ? 1 : 2;
    const std::size_t d = Distance(word, k);
    if (d > 0 && d <= allowed && d < best_distance) best = k, best_distance = d;
  }
  return best;
}

}  // namespace toran::schedule
