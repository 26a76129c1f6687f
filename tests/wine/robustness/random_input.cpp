/*
 * Turns the 64-bit output of one seeded engine into numbers weighted towards edge values, and
 * builds whole schedule files and replies from them. Both builders start from a well-formed layout
 * in many cases and then damage some of the results. All draws of a case come from the same
 * engine, so adding, removing or reordering one changes every later value in that case and what a
 * given seed reproduces.
 */
#include "tests/wine/robustness/random_input.h"

#include <bit>
#include <cstring>

namespace robustness {
namespace {

// splitmix64: spreads a case number over the whole seed space.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Writes v in the machine's byte order at any offset, aligned or not, and first grows the buffer
// to hold it. Bytes that growth adds before the offset are zero.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  if (bytes.size() < at + 4) bytes.resize(at + 4);
  std::memcpy(&bytes[at], &v, 4);
}

}  // namespace

// The case number is mixed before it meets the seed. With a plain XOR, seed 1 with case 2 and seed
// 2 with case 1 would both give 3 and run the same inputs.
Random::Random(std::uint64_t seed, std::uint64_t case_number)
    : engine_(Mix(seed ^ Mix(case_number))) {}

// The width is computed in 64 bits, so the full 32-bit range gives 2^32 without overflow.
// Between(-2, 3) has a width of 6 and adds 0 to 5 to -2. low must not exceed high: one above it
// would make the width 0 and divide by zero.
std::int32_t Random::Between(std::int32_t low, std::int32_t high) {
  const auto span = static_cast<std::uint64_t>(std::int64_t{high} - low) + 1;
  return static_cast<std::int32_t>(low + static_cast<std::int64_t>(Bits() % span));
}

double Random::Value() {
  static constexpr double kSpecial[] = {0.0,
                                        -0.0,
                                        1.0,
                                        2.0,
                                        3.0,
                                        -1.0,
                                        0.5,
                                        1.5,
                                        2.5,
                                        3.5,
                                        -0.5,
                                        4.0,
                                        5.0,
                                        6.0,
                                        255.0,
                                        256.0,
                                        511.0,
                                        512.0,
                                        515.0,
                                        767.0,
                                        768.0,
                                        1023.0,
                                        -5.0,
                                        -300.0,
                                        -10.0,
                                        1.0000001,
                                        0.9999999,
                                        1e300,
                                        -1e300,
                                        1e10,
                                        -1e10,
                                        9.2233720368547758e18,
                                        -9.2233720368547758e18,
                                        std::numeric_limits<double>::quiet_NaN(),
                                        -std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::signaling_NaN(),
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::denorm_min(),
                                        -std::numeric_limits<double>::denorm_min(),
                                        std::numeric_limits<double>::min(),
                                        std::numeric_limits<double>::max(),
                                        -std::numeric_limits<double>::max(),
                                        45000.5,
                                        2958465.99999,
                                        -693594.0,
                                        2958466.0,
                                        -1.25};
  // Four equally likely sources: the table, whole numbers from -3 to 8, halves from -20 to 1050,
  // and any 64-bit pattern read as a double, which can be a NaN or a denormal.
  switch (Below(4)) {
    case 0:
      return Pick(kSpecial);
    case 1:
      return Between(-3, 8);
    case 2:
      return Between(-40, 2100) / 2.0;
    default:
      return std::bit_cast<double>(Bits());
  }
}

double Random::TwoState() {
  // The 15% that go to Value can be any double, so callers cannot count on 0 or 1.
  return Percent(85) ? static_cast<double>(Below(2)) : Value();
}

std::int32_t Random::Argument(std::int32_t usual_low, std::int32_t usual_high) {
  static constexpr std::int32_t kEdges[] = {std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::min() + 1,
                                            std::numeric_limits<std::int32_t>::max(),
                                            std::numeric_limits<std::int32_t>::max() - 1,
                                            -1,
                                            -2,
                                            65536,
                                            -65536,
                                            0x10000000};
  // About 80% fall in the usual range, 10% come from the edge table and 10% are any 32 bits.
  if (Percent(80)) return Between(usual_low, usual_high);
  if (Percent(50)) return Pick(kEdges);
  return static_cast<std::int32_t>(Bits());
}

// Lays out a 4-byte table offset, one more byte, the records, then the table: a 4-byte count and 4
// bytes for each entry. A single record with 2 data bytes takes bytes 5 to 8, so the table starts
// at 9 and its first entry at 13.
std::vector<std::uint8_t> RandomScheduleFile(Random& random) {
  // A sound file: header, state records, then the table.
  std::vector<std::uint8_t> file(5);
  file[4] = random.Byte();
  // At most 255 records, so a record number, 0 to 254, fits the single byte an entry has for it.
  const std::uint32_t records = 1 + random.Below(random.Percent(10) ? 255 : 6);
  const bool long_records = random.Percent(15);  // push record k past the first 4096 bytes
  for (std::uint32_t r = 0; r < records; ++r) {
    file.push_back(random.Byte());
    const std::uint8_t n =
        long_records ? random.Byte() : static_cast<std::uint8_t>(random.Below(4));
    // The record's second byte is the number of data bytes that follow it: 0 to 3, or up to 255
    // for long records.
    file.push_back(n);
    for (int i = 0; i < n; ++i) file.push_back(random.Byte());
  }
  const std::uint32_t table = static_cast<std::uint32_t>(file.size());
  const std::uint32_t entries = random.Percent(5) ? 3000 + random.Below(70000) : random.Below(40);
  // The offset goes in last, over the four zero bytes left at the front, because the table's place
  // is known only once the records are written.
  PutU32(file, 0, table);
  PutU32(file, table, entries);
  for (std::uint32_t e = 0; e < entries; ++e) {
    // Both ranges stay below 2^24, so the start never spills into the top byte, which holds the
    // record number. One entry in ten takes any byte as its record and so may name one the file
    // does not hold.
    const std::uint32_t start =
        random.Percent(90) ? random.Below(15811200) : random.Below(1u << 24);
    const std::uint32_t record = random.Percent(90) ? random.Below(records) : random.Byte();
    PutU32(file, table + 4 + 4 * e, start | (record << 24));
  }
  // Six of the ten outcomes damage the file; the other four leave it as built.
  switch (random.Below(10)) {
    case 0:  // truncated anywhere, to nothing at all
      file.resize(random.Below(static_cast<std::uint32_t>(file.size()) + 1));
      break;
    case 1: {  // garbage
      file.resize(random.Below(600));
      for (std::uint8_t& b : file) b = random.Byte();
      break;
    }
    case 2:  // a huge entry count over a short table
      // Counts from 0x40000000 up wrap when multiplied by 4 in 32 bits: 0x40000001 entries come
      // out as 4 bytes.
      PutU32(file, table, random.Percent(50) ? 0x7FFFFFFFu : 0x40000000u + random.Below(1000));
      break;
    case 3:  // a negative one
      PutU32(file, table, 0x80000000u | static_cast<std::uint32_t>(random.Bits()));
      break;
    case 4:  // a table offset past the end, or near the top of the 32-bit range
      // The offset is at most 7 below the top of the range, so adding a few bytes to it can wrap:
      // 0xFFFFFFFD + 4 is 1.
      PutU32(file, 0,
             random.Percent(50) ? 0xFFFFFFFFu - random.Below(8) : table + 1 + random.Below(100000));
      break;
    case 5:  // a few bytes changed
      // The three positions are drawn separately and may coincide. The file is never empty here,
      // as it holds at least a header, one record and a count.
      for (int i = 0; i < 3; ++i)
        file[random.Below(static_cast<std::uint32_t>(file.size()))] = random.Byte();
      break;
    default:  // sound
      break;
  }
  return file;
}

// Three quarters of the replies start as a 20-byte frame with set fields, sometimes with up to 39
// bytes after it; the rest pair an odd count with random bytes.
RandomReply RandomReplyBytes(Random& random) {
  RandomReply reply;
  if (random.Percent(75)) {
    reply.bytes.resize(random.Percent(80) ? 20 : 20 + random.Below(40));
    for (std::uint8_t& b : reply.bytes) b = random.Byte();
    reply.bytes[5] = 0x22;
    const std::uint32_t seconds_left =
        random.Percent(80) ? random.Below(31622401) : static_cast<std::uint32_t>(random.Bits());
    std::memcpy(&reply.bytes[6], &seconds_left, 4);
    reply.bytes[10] =
        random.Percent(80) ? static_cast<std::uint8_t>(20 + random.Below(10)) : random.Byte();
    reply.bytes[19] = random.Percent(70) ? 0 : random.Byte();
    const std::uint32_t changes = random.Percent(60) ? 0 : 1 + random.Below(3);
    // Runs after the fields are set, so a change can hit any of them, the 0x22 at byte 5 included.
    for (std::uint32_t i = 0; i < changes; ++i) reply.bytes[random.Below(20)] = random.Byte();
    reply.count = static_cast<std::int32_t>(reply.bytes.size());
    // One frame in ten reports a count drawn apart from the buffer, up to 0x7FFFFFFF, while the
    // bytes stay as they are.
    if (random.Percent(10))
      reply.count = random.Percent(50) ? 0x7FFFFFFF : random.Between(21, 0x7FFFFFFE);
    return reply;
  }
  switch (random.Below(4)) {
    case 0:
      reply.count = 0;
      break;
    case 1:
      reply.count = random.Percent(50) ? random.Between(-300, -1)
                                       : std::numeric_limits<std::int32_t>::min() +
                                             static_cast<std::int32_t>(random.Below(3));
      break;
    case 2:
      reply.count = random.Between(1, 19);
      break;
    default:
      reply.count = random.Percent(50) ? 0x7FFFFFFF : random.Between(20, 0x7FFFFFFF);
      break;
  }
  // What the buffer holds: nothing for a count of 0 or less, the count itself when it is short,
  // and no more than 20 to 40 bytes when it is huge.
  const std::size_t held = reply.count <= 0   ? 0
                           : reply.count < 20 ? static_cast<std::size_t>(reply.count)
                                              : 20 + random.Below(21);
  // Cuts the buffer to the count when that is the smaller: count 25 with 33 held leaves 25 bytes.
  // A negative count is raised to 0 first, as it would turn into a huge size.
  reply.bytes.resize(
      std::min<std::size_t>(held, static_cast<std::size_t>(std::max(reply.count, 0))));
  for (std::uint8_t& b : reply.bytes) b = random.Byte();
  if (!reply.bytes.empty() && reply.bytes.size() > 5 && random.Percent(70)) reply.bytes[5] = 0x22;
  return reply;
}

}  // namespace robustness
