// The standalone emulator's side of a line: requests cut out of the byte stream by their
// length byte (stale pieces dropped after the gap limit), the cabinets of one bus answering
// their own addresses only, and the controls that tell them what to do.
#include "tools/cabinet_emulator/cabinet_bus.h"

#include <gtest/gtest.h>

#include "cabinet/request_assembler.h"

namespace {

using namespace toran::host;
using namespace toran::cabinet;
using namespace toran::exchange;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A request for address "01" and one for "02".
const Bytes k01 = {0x0E, 0x02, 0x30, 0x31, 0x01, 0x00, 0x00, 0x22,
                   0x3F, 0x03, 0x07, 0x01, 0x19, 0xA2, 0x01};
// Differs from k01 in the address digit at index 3, the object number at index 4 and the byte at
// index 13. The leading 0x0E is 14, the count of bytes after it, so each request is 15 bytes long.
const Bytes k02 = {0x0E, 0x02, 0x30, 0x32, 0x02, 0x00, 0x00, 0x22,
                   0x3F, 0x03, 0x07, 0x01, 0x19, 0x00, 0x01};

// The range is half-open: Part(k01, 0, 4) and Part(k01, 4, 15) join up to the whole request
// without a shared byte. Nothing checks the bounds, so from <= to <= b.size() must hold.
Bytes Part(const Bytes& b, std::size_t from, std::size_t to) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(to));
}

TEST(RequestAssembler, CutsFramesByTheirLengthByteAndDropsStalePieces) {
  struct Piece {
    Bytes bytes;
    // Counted from the row's start, not from the piece before it.
    std::chrono::milliseconds at;
  };
  struct Row {
    const char* name;
    std::vector<Piece> pieces;
    std::vector<Bytes> frames;
    Bytes dropped;
  } rows[] = {
      {"one piece", {{k01, 0ms}}, {k01}, {}},
      {"split below the gap limit", {{Part(k01, 0, 4), 0ms}, {Part(k01, 4, 15), 150ms}}, {k01}, {}},
      {"two frames in one piece",
       {{[] {
           // Both requests arrive as 30 bytes in a single Feed, so only the first length byte
           // tells that the second request starts at index 15.
           Bytes b = k01;
           b.insert(b.end(), k02.begin(), k02.end());
           return b;
         }(),
         0ms}},
       {k01, k02},
       {}},
      {"a stale start dropped, the next frame taken",
       {{Part(k02, 0, 6), 0ms}, {k01, 500ms}},
       {k01},
       Part(k02, 0, 6)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new assembler for each row, since it holds unfinished bytes between calls. The 200 ms
    // limit lies between the rows' gaps of 150 ms, which must join, and 500 ms, which must not.
    RequestAssembler assembler(200ms);
    // Times are handed to Feed rather than waited for, so the gaps are exact and the test never
    // sleeps.
    const auto start = RequestAssembler::Clock::time_point{} + 1h;
    std::vector<Bytes> frames;
    Bytes dropped;
    for (const Piece& p : row.pieces) {
      auto fed = assembler.Feed(p.bytes, start + p.at);
      // Gathered over all the feeds: in the stale row the six bytes held from the first piece come
      // out with the second.
      dropped.insert(dropped.end(), fed.dropped.begin(), fed.dropped.end());
      for (auto& f : fed.frames) frames.push_back(f);
    }
    EXPECT_EQ(frames, row.frames);
    EXPECT_EQ(dropped, row.dropped);
  }
}

// The emulator drops a stale start when the gap limit runs out, not when the next bytes come:
// StaleAt names the moment, and DropStale gives the bytes then and not before.
TEST(RequestAssembler, DropsAStaleStartWhenTheGapRunsOut) {
  RequestAssembler assembler(200ms);
  const auto start = RequestAssembler::Clock::time_point{} + 1h;
  EXPECT_FALSE(assembler.StaleAt()) << "nothing held";
  EXPECT_TRUE(assembler.Feed(Part(k02, 0, 6), start).frames.empty());
  ASSERT_TRUE(assembler.StaleAt());
  EXPECT_EQ(*assembler.StaleAt(), start + 200ms);
  // The limit itself counts as run out: at 199 ms the six bytes are still held, at 200 ms they are
  // given up.
  EXPECT_TRUE(assembler.DropStale(start + 199ms).empty());
  EXPECT_EQ(assembler.DropStale(start + 200ms), Part(k02, 0, 6));
  EXPECT_FALSE(assembler.StaleAt());
  const auto fed = assembler.Feed(k01, start + 500ms);
  EXPECT_TRUE(fed.dropped.empty()) << "dropped once";
  EXPECT_EQ(fed.frames, std::vector<Bytes>{k01});
  EXPECT_FALSE(assembler.StaleAt()) << "a whole frame leaves nothing to go stale";
}

// Object numbers and addresses match k01 and k02. Only B starts with a fault, so the fault byte of
// a reply shows which cabinet made it.
std::unique_ptr<toran::cabinet_emulator::CabinetBus> TwoCabinets() {
  const ParsedConfig parsed = ParseConfig(
      "[object]\nname = A\nnumber = 1\naddress = 01\n"
      "[object]\nname = B\nnumber = 2\naddress = 02\ncabinet.fault = 7\n",
      "bus.conf");
  std::string error;
  auto bus = toran::cabinet_emulator::CabinetBus::Make(parsed.objects, &error);
  EXPECT_TRUE(bus) << error;
  return bus;
}

TEST(CabinetBus, EachCabinetAnswersItsOwnAddressOnly) {
  auto bus = TwoCabinets();
  const auto one = bus->Take(k01, "t", "serial X");
  ASSERT_TRUE(one.reply.has_value());
  EXPECT_EQ((*one.reply)[2], 1) << "the object number of the request";
  EXPECT_EQ((*one.reply)[12], 0);
  // The request is logged before the reply; the assertion stops the test before the indexing below
  // if either line is absent.
  ASSERT_EQ(one.log.size(), 2u);
  EXPECT_NE(one.log[0].find("#1 A  <- request  15 bytes: 0E 02 30 31"), std::string::npos)
      << one.log[0];
  EXPECT_NE(one.log[1].find("#1 A  -> reply    20 bytes: 13 00 01 00 00 22"), std::string::npos)
      << one.log[1];

  const auto two = bus->Take(k02, "t", "serial X");
  ASSERT_TRUE(two.reply.has_value());
  EXPECT_EQ((*two.reply)[12], 7) << "cabinet 2's fault code";

  Bytes other = k01;
  // The object number at index 4 stays 1, so the silence shows that the address picks the cabinet,
  // not the number.
  other[3] = 0x39;  // address "09"
  const auto nobody = bus->Take(other, "t", "serial X");
  EXPECT_FALSE(nobody.reply.has_value());
  ASSERT_EQ(nobody.log.size(), 1u);
  EXPECT_NE(nobody.log[0].find("serial X  <- request"), std::string::npos);
  EXPECT_NE(nobody.log[0].find("no cabinet has this address: silent"), std::string::npos);

  // Five bytes of a request whose length byte promises 15 in all, given straight to the bus
  // without an assembler.
  const auto noise = bus->Take(Part(k01, 0, 5), "t", "serial X");
  EXPECT_FALSE(noise.reply.has_value());
  EXPECT_NE(noise.log[0].find("not a request"), std::string::npos) << noise.log[0];
}

TEST(CabinetBus, ControlsTellTheCabinetOfTheirNumber) {
  auto bus = TwoCabinets();
  struct Row {
    const char* line;
    // The rows share one bus and their effects last: the link lost by "L 2" and the contact opened
    // by "t 1" are checked after the loop. The lower-case key works too, and the last three rows
    // are answered with an explanation.
    const char* answer;
  } rows[] = {
      {"L 2", "#2 B: link lost: stops answering"},
      {"t 1", "#1 A: tamper contact open"},
      {"F", "which cabinet? give its object number after the key"},
      {"F 9", "no cabinet has the object number 9"},
      {"X 1", "unknown key X (one of FTCLRGHAD)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(bus->Control(row.line), row.answer);
  }
  EXPECT_FALSE(bus->Take(k02, "t", "serial X").reply.has_value()) << "cabinet 2 lost its link";
  const auto one = bus->Take(k01, "t", "serial X");
  ASSERT_TRUE(one.reply.has_value());
  // Index 18 carries the tamper flags, set by "t 1" above; cabinet 1 still answers because "L 2"
  // touched only cabinet 2.
  EXPECT_EQ((*one.reply)[18], 1) << "cabinet 1's door is open";
}

TEST(CabinetBus, RefusesTwoCabinetsWithOneAddress) {
  const ParsedConfig parsed = ParseConfig(
      "[object]\nname = A\nnumber = 1\naddress = 01\n[object]\nname = B\nnumber = 2\naddress = "
      "01\n",
      "bus.conf");
  std::string error;
  EXPECT_EQ(toran::cabinet_emulator::CabinetBus::Make(parsed.objects, &error), nullptr);
  EXPECT_EQ(error, "the [object]s of lines 1 and 5 have the same address \"01\"");
}

}  // namespace
