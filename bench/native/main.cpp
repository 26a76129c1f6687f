// The native benchmark table: the platform-neutral core, each case beside its floor.
//   bench_native           medians of 15 interleaved repetitions of each case and floor
//   bench_native --smoke   one short run of each, for the test command; no timing judged
// Other arguments go to Google Benchmark (--benchmark_filter=..., for instance).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/native/cases.h"
#include "bench/native/table_reporter.h"

int main(int argc, char** argv) {
  bool smoke = false;
  std::vector<std::string> args = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0)
      smoke = true;
    else
      args.emplace_back(argv[i]);
  }
  if (smoke) {
    args.insert(args.begin() + 1, "--benchmark_min_time=0.0001");
  } else {
    // Short repetitions, interleaved at random across cases and floors, so that a case and its
    // floor meet the same load of this shared machine; the median of each is reported.
    args.insert(args.begin() + 1, {"--benchmark_min_time=0.05", "--benchmark_repetitions=15",
                                   "--benchmark_enable_random_interleaving=true",
                                   "--benchmark_report_aggregates_only=true"});
  }
  std::vector<char*> arg_pointers;
  for (std::string& a : args) arg_pointers.push_back(a.data());
  int count = static_cast<int>(arg_pointers.size());

  bench::RegisterExchangeCases();
  bench::RegisterTextCases();
  bench::RegisterSunCases();
  benchmark::Initialize(&count, arg_pointers.data());
  if (benchmark::ReportUnrecognizedArguments(count, arg_pointers.data())) return 1;
  bench::TableReporter table;
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
  return 0;
}
