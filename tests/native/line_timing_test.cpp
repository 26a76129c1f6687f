// The timing rules of a polled line with the time given, no waiting: when a reply is over and
// why, and when the next request may go out after the line's last byte.
#include "host/line_timing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace toran::host;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

const LineClock::time_point kStart = LineClock::time_point{} + 1h;

Bytes Reply(std::size_t size, std::uint8_t first) {
  Bytes b(size, 0xA5);
  if (size > 0) b[0] = first;
  return b;
}

struct Piece {
  Bytes bytes;
  milliseconds at;  // after the request went out
};
// Single bytes of a 20-byte reply, the first at `first`, then one every `every`.
std::vector<Piece> Dribble(milliseconds first, milliseconds every) {
  std::vector<Piece> pieces;
  for (int i = 0; i < 20; ++i)
    pieces.push_back({{i == 0 ? std::uint8_t{19} : std::uint8_t{0xA5}}, first + i * every});
  return pieces;
}

// Drives a reading as the I/O code does: each piece is taken when it comes, and between
// pieces the reading is looked at when NextLook says; the first look that finds it over ends it.
struct Outcome {
  ExchangeEnd end;
  milliseconds at;
  std::size_t kept;
  std::size_t after_reply;  // bytes of the pieces that came after the reply, not kept
};
Outcome Read(ReplyTiming timing, const std::vector<Piece>& pieces) {
  ReplyReading reading(timing);
  reading.Sent(kStart);
  std::size_t after = 0;
  for (const Piece& p : pieces) {
    const auto now = kStart + p.at;
    if (reading.NextLook() <= now) {
      if (const auto end = reading.Over(reading.NextLook()))
        return {*end, std::chrono::duration_cast<milliseconds>(reading.NextLook() - kStart),
                reading.bytes().size(), after};
    }
    after += p.bytes.size() - reading.Take(p.bytes, now);
    if (const auto end = reading.Over(now)) return {*end, p.at, reading.bytes().size(), after};
  }
  const auto look = reading.NextLook();
  const auto end = reading.Over(look);
  EXPECT_TRUE(end) << "a reading with no more bytes must end at its next look";
  return {end.value_or(ExchangeEnd::kLineLost),
          std::chrono::duration_cast<milliseconds>(look - kStart), reading.bytes().size(), after};
}

TEST(ReplyReading, EndsAtTheAnnouncedLengthTheGapLimitOrTheReplyTimeout) {
  const ReplyTiming timing{400, 100};  // reply timeout 400 ms, gap limit 100 ms
  Bytes trailing = Reply(20, 19);
  trailing.insert(trailing.end(), {1, 2, 3});
  struct Row {
    const char* name;
    std::vector<Piece> pieces;
    Outcome want;
  } rows[] = {
      {"whole in one piece", {{Reply(20, 19), 10ms}}, {ExchangeEnd::kComplete, 10ms, 20, 0}},
      {"single bytes below the gap limit",
       Dribble(10ms, 15ms),
       {ExchangeEnd::kComplete, 295ms, 20, 0}},
      {"10 bytes, then silence: the gap limit after the last byte",
       {{Reply(10, 19), 30ms}},
       {ExchangeEnd::kGap, 130ms, 10, 0}},
      {"a pause above the gap limit cuts the reply; the rest is not kept",
       {{Reply(10, 19), 30ms}, {Reply(10, 0xA5), 250ms}},
       {ExchangeEnd::kGap, 130ms, 10, 0}},
      {"dribbling past the reply timeout: cut at the timeout",
       Dribble(10ms, 50ms),
       {ExchangeEnd::kTimeout, 400ms, 8, 0}},
      {"a gap that would end after the timeout: the timeout ends it",
       {{Reply(5, 19), 350ms}},
       {ExchangeEnd::kTimeout, 400ms, 5, 0}},
      {"no reply", {}, {ExchangeEnd::kTimeout, 400ms, 0, 0}},
      {"bytes after a whole reply are not the reply's",
       {{trailing, 10ms}},
       {ExchangeEnd::kComplete, 10ms, 20, 3}},
      {"5 bytes that announce 5", {{Reply(5, 4), 10ms}}, {ExchangeEnd::kComplete, 10ms, 5, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome got = Read(timing, row.pieces);
    EXPECT_EQ(got.end, row.want.end) << ExchangeEndText(got.end);
    EXPECT_EQ(got.at.count(), row.want.at.count());
    EXPECT_EQ(got.kept, row.want.kept);
    EXPECT_EQ(got.after_reply, row.want.after_reply);
  }
}

// Before the reply timeout counts (the request still going out), only the gap limit or the
// announced length ends a reply.
TEST(ReplyReading, HasNoTimeoutBeforeTheRequestWentOut) {
  ReplyReading reading(ReplyTiming{400, 100});
  EXPECT_EQ(reading.NextLook(), LineClock::time_point::max());
  EXPECT_FALSE(reading.Over(kStart + 1h));
}

// The next request may go out once the line has been silent for the gap limit; every byte
// heard moves that moment on.
TEST(LineSilence, ASendWaitsForTheGapLimitAfterTheLastByte) {
  struct Row {
    const char* name;
    std::vector<milliseconds> heard;
    milliseconds gap_limit;
    milliseconds asked;
    bool may_send;
  } rows[] = {
      {"nothing heard yet", {}, 200ms, 0ms, true},
      {"a byte 150 ms ago, gap limit 200", {0ms}, 200ms, 150ms, false},
      {"a byte exactly the gap limit ago", {0ms}, 200ms, 200ms, true},
      {"bytes every 100 ms keep postponing it", {0ms, 100ms, 200ms, 300ms}, 200ms, 450ms, false},
      {"and it may go 200 ms after the last", {0ms, 100ms, 200ms, 300ms}, 200ms, 500ms, true},
      {"a longer gap limit of another object on the line", {0ms}, 500ms, 300ms, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LineSilence silence;
    for (const milliseconds t : row.heard) silence.Heard(kStart + t);
    EXPECT_EQ(silence.MaySend(kStart + row.asked, row.gap_limit), row.may_send);
    if (!row.heard.empty())
      EXPECT_EQ(silence.SendableAt(row.gap_limit), kStart + row.heard.back() + row.gap_limit);
  }
}

}  // namespace
