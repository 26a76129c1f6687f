// The robustness run of the real DLL: random records, replies, schedule files and arguments for
// about 30 s, every host record against no-access pages, every byte outside the fields a call
// may write compared after the call, and the process's kernel handles and GDI objects counted
// before and after. Options (or the environment variables in brackets):
//   --seed=N     (TORAN_ROBUST_SEED)     the run's seed; by default a new one each run
//   --seconds=S  (TORAN_ROBUST_SECONDS)  how long the random calls run, default 30
//   --case=K                             only case K of the seed, to repeat a failure
//   --caller-fp-states=0 (TORAN_ROBUST_FP_STATES=0)  every case under the default floating-point
//                state; by default each case runs under one of the states a host's thread may
//                hold (the VCL one among them), and every call must give it back untouched
//                with no exception flag pending
// The default seed changes from run to run: every run of the test command tries new inputs, and
// the seed printed first (and with every failure) repeats a run's inputs exactly. The clock is
// the live one, so a case repeated later meets another moment of the device year; LastExchange
// is drawn as a distance from now, so the due tests see the same distances.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "tests/wine/plugin_library.h"
#include "tests/wine/robustness/fault_watch.h"
#include "tests/wine/robustness/guarded_memory.h"
#include "tests/wine/robustness/resource_counts.h"
#include "tests/wine/robustness/robustness_run.h"

namespace {

using robustness::Guard;
using robustness::GuardedSlot;
using robustness::ResourceCounts;

struct Options {
  std::uint64_t seed = 0;
  double seconds = 30;
  std::optional<std::uint64_t> only_case;
  bool caller_fp_states = true;
};
Options options;

// The slots' guards are what the run relies on: the byte past a block's end (or before its
// start) is not readable, the block's own bytes are.
TEST(GuardedSlots, FaultRightPastTheBlock) {
  GuardedSlot slot("test block", 896);
  for (Guard guard : {Guard::After, Guard::Before}) {
    SCOPED_TRACE(guard == Guard::After ? "guard after" : "guard before");
    const std::span<std::uint8_t> block = slot.Place(896, guard);
    EXPECT_FALSE(IsBadReadPtr(block.data(), block.size()));
    EXPECT_FALSE(IsBadWritePtr(block.data(), block.size()));
    const std::uint8_t* outside =
        guard == Guard::After ? block.data() + block.size() : block.data() - 1;
    EXPECT_TRUE(IsBadReadPtr(outside, 1));
    EXPECT_FALSE(slot.DescribeGuardHit(reinterpret_cast<std::uintptr_t>(outside)).empty());
  }
  // An empty block stands right at the guard: its first byte faults.
  EXPECT_TRUE(IsBadReadPtr(slot.Place(0, Guard::Before).data(), 1));
}

// The counts see a kernel handle and a GDI object come and go.
TEST(ResourceCounts, SeeAHandleAndAnObjectComeAndGo) {
  const ResourceCounts before = ResourceCounts::Take();
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HBRUSH brush = CreateSolidBrush(0x123456);
  const ResourceCounts during = ResourceCounts::Take();
  EXPECT_EQ(during.kernel_handles.size(), before.kernel_handles.size() + 1);
  EXPECT_EQ(during.gdi_total(), before.gdi_total() + 1);
  EXPECT_NE(ResourceCounts::Difference(before, during), "");
  CloseHandle(event);
  DeleteObject(brush);
  EXPECT_EQ(ResourceCounts::Difference(before, ResourceCounts::Take()), "");
}

TEST(Robustness, RandomCallsKeepToTheirFieldsAndLeakNothing) {
  wine_host::PluginLibrary dll;
  ASSERT_TRUE(dll.loaded()) << "toran_01_razid.dll not found";
  robustness::RobustnessRun run(dll, options.seed, options.caller_fp_states);
  const robustness::FaultWatch watch(dll.module(), options.seed, run.slots());
  std::printf("robustness: seed %llu (--seed=N or TORAN_ROBUST_SEED to repeat), %g s%s\n",
              static_cast<unsigned long long>(options.seed), options.seconds,
              options.caller_fp_states ? ", under the callers' floating-point states" : "");
  std::fflush(stdout);

  if (options.only_case) {
    run.RunCase(*options.only_case);
  } else {
    // The first cases warm up what the system sets up once per process (the locale's tables,
    // the zone, the fonts, the first window's shared objects): the counts are taken after them.
    // Wine also makes each system colour's brush on its first use and keeps it; a window's
    // controls use some of them, so all are made here.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto budget = std::chrono::duration<double>(options.seconds);
    std::uint64_t n = 0;
    for (; n < 300 || (Clock::now() - start < budget / 20); ++n) run.RunCase(n);
    for (int colour = 0; colour <= COLOR_MENUBAR; ++colour) GetSysColorBrush(colour);
    const ResourceCounts before = ResourceCounts::Take();
    for (; Clock::now() - start < budget && run.failures().size() < 20; ++n) run.RunCase(n);
    const ResourceCounts after = ResourceCounts::Take();
    std::printf(
        "robustness: %llu cases, %llu calls; %zu kernel handles and %d GDI objects "
        "before and %zu and %d after\n",
        static_cast<unsigned long long>(n), static_cast<unsigned long long>(run.calls()),
        before.kernel_handles.size(), before.gdi_total(), after.kernel_handles.size(),
        after.gdi_total());
    std::printf("robustness: %s\n", run.Tallies().c_str());
    EXPECT_EQ(ResourceCounts::Difference(before, after), "") << "seed " << options.seed;
  }
  for (const std::string& failure : run.failures()) ADD_FAILURE() << failure;
}

std::optional<std::string> Option(int& argc, char** argv, const char* name) {
  const std::size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') {
      std::string value = argv[i] + n + 1;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      return value;
    }
  }
  return std::nullopt;
}

std::uint64_t FreshSeed() {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return (static_cast<std::uint64_t>(counter.QuadPart) * 0x9E3779B97F4A7C15ull) ^
         ((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) ^
         GetCurrentProcessId();
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const char* seed_variable = std::getenv("TORAN_ROBUST_SEED");
  const char* seconds_variable = std::getenv("TORAN_ROBUST_SECONDS");
  const auto seed = Option(argc, argv, "--seed");
  const auto seconds = Option(argc, argv, "--seconds");
  const auto only_case = Option(argc, argv, "--case");
  options.seed = seed            ? std::stoull(*seed, nullptr, 0)
                 : seed_variable ? std::stoull(seed_variable, nullptr, 0)
                                 : FreshSeed();
  if (seconds)
    options.seconds = std::stod(*seconds);
  else if (seconds_variable)
    options.seconds = std::stod(seconds_variable);
  if (only_case) options.only_case = std::stoull(*only_case, nullptr, 0);
  const char* fp_variable = std::getenv("TORAN_ROBUST_FP_STATES");
  const auto fp_states = Option(argc, argv, "--caller-fp-states");
  options.caller_fp_states =
      fp_states ? *fp_states != "0" : fp_variable == nullptr || std::string(fp_variable) != "0";
  return RUN_ALL_TESTS();
}
