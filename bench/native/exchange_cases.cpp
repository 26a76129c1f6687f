// Exchange cases: decoding a reply, building a request without a schedule, and choosing the
// schedule entry in tables of 1, 1000 and 100000 entries held in memory.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/bench_objects.h"
#include "bench/native/cases.h"
#include "bench/native/floors.h"
#include "bench/native/table_reporter.h"
#include "exchange/reply.h"
#include "exchange/request.h"
#include "exchange/schedule.h"

namespace bench {
namespace {

using namespace std::chrono;
using toran::exchange::LocalTime;

// 15 June 2025 12:00:00 on both clocks.
constexpr sys_seconds kNoon = sys_days{year{2025} / June / 15} + hours{12};

class FixedClocks final : public toran::exchange::ExchangeClocks {
 public:
  LocalTime LocalNow() override { return kNoon; }
  sys_seconds LocalStandardNow() override { return kNoon; }
};

double NoonDateTime() {
  return toran::ToDateTime(LocalTime{kNoon});
}

void DecodeCase(benchmark::State& state) {
  fixture::HostObject object;
  SetUpQuietObject(object, NoonDateTime(), 1);
  for (auto _ : state) {
    const auto verdict =
        toran::exchange::DecodeReply(*object.get(), kReply.data(), kReply.size(), LocalTime{kNoon});
    benchmark::DoNotOptimize(verdict);
  }
}

void DecodeFloor(benchmark::State& state) {
  fixture::HostObject object;
  SetUpQuietObject(object, NoonDateTime(), 1);
  ReplyStores(state, *object.get(), kReply.data());
}

// Every call builds a frame: the exchange time is put back to 0 (a request due at once), and
// the count to 0, before each.
void RequestCase(benchmark::State& state) {
  fixture::HostObject object;
  SetUpQuietObject(object, NoonDateTime(), 1);
  FixedClocks clocks;
  toran::exchange::NoSchedule no_schedule;
  std::uint8_t frame[toran::exchange::kMaxRequestFrame];
  std::uint8_t* buffer = frame;
  std::int32_t length = 0;
  for (auto _ : state) {
    object.SetLastExchange(0.0);
    object.SetValue(toran::device::piLinkFailures, 0.0);
    const auto result =
        toran::exchange::BuildRequest(*object.get(), &buffer, &length, clocks, no_schedule);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(frame);
  }
}

void RequestFloor(benchmark::State& state) {
  fixture::HostObject object;
  SetUpQuietObject(object, NoonDateTime(), 1);
  FrameBytes(state, *object.get(), NoonDateTime());
}

// A table of n entries with start times spread over the device year: sorted by start time, as
// a schedule tool writes them, or in no order.
std::vector<std::uint32_t> ScheduleEntries(int n, bool sorted) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> start(0, 31622400 / 2 - 1), record(0, 9);
  std::vector<std::uint32_t> entries(n);
  for (auto& e : entries) e = start(random) | record(random) << 24;
  if (sorted)
    std::sort(entries.begin(), entries.end(), [](std::uint32_t a, std::uint32_t b) {
      return toran::exchange::EntryStart(a) < toran::exchange::EntryStart(b);
    });
  return entries;
}

// The entry choice the schedule reader makes, over the table's bytes as read from the file.
void ChoiceCase(benchmark::State& state, const std::vector<std::uint32_t>& entries) {
  const std::uint32_t t = toran::exchange::ScheduleTime(kNoon);
  for (auto _ : state) {
    const std::uint32_t* p = entries.data();
    benchmark::DoNotOptimize(p);
    const auto table = std::as_bytes(std::span(p, entries.size()));
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(table.data()),
                                              table.size());
    const std::uint32_t best = toran::exchange::ChooseEntryInBytes(bytes, t);
    benchmark::DoNotOptimize(best);
  }
}

}  // namespace

void RegisterExchangeCases() {
  RegisterCase("reply decoded (DecodeReply)", DecodeCase,
               "the same fields stored straight from frame bytes", DecodeFloor);
  RegisterCase("request built, no schedule (BuildRequest)", RequestCase,
               "the frame's bytes copied from the record", RequestFloor);
  struct Table {
    int entries;
    bool sorted;
  };
  for (const Table table :
       {Table{1, true}, Table{1000, true}, Table{100000, true}, Table{1000, false},
        Table{100000, false}}) {
    auto entries =
        std::make_shared<std::vector<std::uint32_t>>(ScheduleEntries(table.entries, table.sorted));
    RegisterCase(
        "schedule entry chosen, " + std::to_string(table.entries) +
            (table.entries == 1 ? " entry"
             : table.sorted     ? " entries"
                                : " entries, no order"),
        [entries](benchmark::State& s) { ChoiceCase(s, *entries); },
        "one vectorised pass over the same 32-bit values",
        [entries](benchmark::State& s) { PlainPass(s, *entries); });
  }
}

}  // namespace bench
