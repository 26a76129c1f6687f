// The turns on a line: every object that is due gets its turn before any gets a second, an
// object the line is not yet free for keeps its turn, and a line with nothing due waits.
#include "host/line_turns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace toran::host;

// Each row: the objects on the line, which of them are due at each offer (all others are not),
// and the objects that sent, in their order. Guards against a scan that starts at the first
// object every time (a commanded object then starves the rest) and against a turn lost by an
// object the line was not yet free for.
TEST(LineTurns, EveryDueObjectGetsItsTurnBeforeAnyGetsASecond) {
  struct Row {
    const char* name;
    int objects;
    std::vector<std::set<int>> due;  // at each offer
    std::set<int> not_free;          // objects the line is not free for at the first offer
    std::vector<int> sent;
  } rows[] = {
      {"all due, in turn", 3, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}}, {}, {0, 1, 2, 0}},
      {"one always due does not starve the others",
       4,
       {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 2, 3}, {0, 3}, {0}, {0}},
       {},
       {0, 1, 2, 3, 0, 0}},
      {"a later one due first", 3, {{2}, {0, 2}, {0, 1, 2}}, {}, {2, 0, 1}},
      {"nothing due", 3, {{}, {}, {1}}, {}, {1}},
      {"the one in turn keeps it while the line is not free for it",
       3,
       {{1, 2}, {1, 2}, {1, 2}},
       {1},
       {1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LineTurns turns;
    for (int i = 0; i < row.objects; ++i) turns.Add(0, 100 + i);
    std::vector<int> sent;
    bool first = true;
    for (const std::set<int>& due : row.due) {
      turns.Offer(0, [&](int id) {
        const int i = id - 100;
        if (first && row.not_free.count(i) > 0) return OfferOutcome::kLineNotFree;
        if (due.count(i) == 0) return OfferOutcome::kNothing;
        sent.push_back(i);
        return OfferOutcome::kSent;
      });
      first = false;
    }
    EXPECT_EQ(sent, row.sent);
  }
}

// What the host is told to wait for: the next object in turn after a send, the one the line is
// not free for, nothing when no object was due; an unknown line has no objects.
TEST(LineTurns, SaysWhichObjectTheLineIsWatchedFor) {
  LineTurns turns;
  turns.Add(1, 7);
  turns.Add(1, 8);
  EXPECT_EQ(turns.lines(), 2u);
  const auto sends = [](int) { return OfferOutcome::kSent; };
  EXPECT_EQ(turns.Offer(1, sends), 8);
  EXPECT_EQ(turns.Offer(1, sends), 7);
  EXPECT_EQ(turns.Offer(1, [](int) { return OfferOutcome::kLineNotFree; }), 7);
  EXPECT_EQ(turns.Offer(1, [](int) { return OfferOutcome::kNothing; }), std::nullopt);
  EXPECT_EQ(turns.Offer(0, sends), std::nullopt);
  EXPECT_EQ(turns.Offer(5, sends), std::nullopt);
}

// 50 objects with poll periods of 1 to 50 offers and one commanded at every offer: however the
// due objects fall, none waits more than one turn of the line after it became due.
TEST(LineTurns, NoDueObjectWaitsLongerThanOneRound) {
  constexpr int kObjects = 50;
  LineTurns turns;
  for (int i = 0; i < kObjects; ++i) turns.Add(0, i);
  std::vector<int> last(kObjects, -1000), due_since(kObjects, -1);
  int longest = 0;
  for (int now = 0; now < 5000; ++now) {
    for (int i = 0; i < kObjects; ++i)
      if (due_since[i] < 0 && (i == 0 || now - last[i] >= 1 + i)) due_since[i] = now;
    turns.Offer(0, [&](int i) {
      if (due_since[i] < 0) return OfferOutcome::kNothing;
      longest = std::max(longest, now - due_since[i]);
      last[i] = now;
      due_since[i] = -1;
      return OfferOutcome::kSent;
    });
  }
  for (int i = 0; i < kObjects; ++i)  // and those still waiting
    if (due_since[i] >= 0) longest = std::max(longest, 5000 - due_since[i]);
  EXPECT_LE(longest, kObjects - 1);
}

}  // namespace
