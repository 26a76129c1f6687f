#include "bench/native/floors.h"

#include <cstring>

namespace bench {

using toran::Param;
using toran::TObjectRec;

namespace {

// A function of its own, as the entry choice is a call into the exchange library: at one entry
// both pay a call, and the ratio compares the passes. One read and one add a value, a loop the
// compiler vectorises (four values an SSE2 add): the least a pass over the table can cost.
[[gnu::noinline]] std::uint32_t SumOfValues(const std::uint32_t* p, std::size_t n) {
  std::uint32_t folded = 0;
  for (std::size_t i = 0; i < n; ++i) folded += p[i];
  return folded;
}

}  // namespace

void PlainPass(benchmark::State& state, const std::vector<std::uint32_t>& values) {
  for (auto _ : state) {
    const std::uint32_t* p = values.data();
    benchmark::DoNotOptimize(p);
    const std::uint32_t folded = SumOfValues(p, values.size());
    benchmark::DoNotOptimize(folded);
  }
}

void ReplyStores(benchmark::State& state, TObjectRec& object, const std::uint8_t* frame) {
  // piTime .. piOutC2, piLinkFailures and piTamper: the twenty parameters a reply writes.
  static constexpr int kWritten[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                     10, 11, 12, 13, 14, 15, 16, 17, 18, 23};
  for (auto _ : state) {
    TObjectRec* o = &object;
    const std::uint8_t* f = frame;
    benchmark::DoNotOptimize(o);
    benchmark::DoNotOptimize(f);
    int k = 0;
    for (int i : kWritten) {
      const std::uint8_t byte = f[5 + (k++ % 15)];
      Param(*o, i).Value = static_cast<double>(byte);
      Param(*o, i).Alarm = byte & 1;
    }
    o->ModeColor = f[11];
    o->OutputColor = f[11] & 0xC0;
    toran::Pack0(*o).LastExchange = static_cast<double>(f[19]);
    benchmark::ClobberMemory();
  }
}

void FrameBytes(benchmark::State& state, TObjectRec& object, double now) {
  std::uint8_t frame[256];
  for (auto _ : state) {
    TObjectRec* o = &object;
    benchmark::DoNotOptimize(o);
    const std::size_t length = strnlen(reinterpret_cast<const char*>(o->Address), 243);
    frame[0] = static_cast<std::uint8_t>(length + 12);
    frame[1] = static_cast<std::uint8_t>(length);
    std::memcpy(frame + 2, o->Address, length);
    const std::int16_t number = o->Number;
    std::memcpy(frame + 2 + length, &number, 2);
    std::uint8_t* tail = frame + 4 + length;
    const std::uint32_t seconds = static_cast<std::uint32_t>(now);
    tail[0] = 0;
    tail[1] = 0x22;
    std::memcpy(tail + 2, &seconds, 4);
    tail[6] = 25;
    tail[7] = static_cast<std::uint8_t>(Param(*o, 19).Value);
    tail[8] = 1;
    toran::Pack0(*o).LastExchange = now;
    Param(*o, 18).Value = Param(*o, 18).Value + 1.0;
    benchmark::DoNotOptimize(frame);
    benchmark::ClobberMemory();
  }
}

void CaptionAndSuffix(benchmark::State& state, const TObjectRec& object, int index,
                      std::string_view suffix) {
  static char text[512];
  for (auto _ : state) {
    const TObjectRec* o = &object;
    benchmark::DoNotOptimize(o);
    const std::string_view caption = toran::ReadShortString(Param(*o, index).Caption);
    std::memcpy(text, caption.data(), caption.size());
    std::memcpy(text + caption.size(), suffix.data(), suffix.size());
    text[caption.size() + suffix.size()] = '\0';
    const char* result = text;
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
}

}  // namespace bench
