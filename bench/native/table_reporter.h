#pragma once
// Cases and their floors for Google Benchmark, and the reporter that prints them as rows of
// the benchmark table (bench/table.h): the median over the repetitions of each, side by side.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

using BenchFn = std::function<void(benchmark::State&)>;

// Registers the case and its floor as two benchmarks that run in the same process, so that
// random interleaving of their repetitions puts them side by side in time. An empty floor_fn
// registers a case without a floor.
void RegisterCase(const std::string& name, BenchFn case_fn, const std::string& floor_name,
                  BenchFn floor_fn);

class TableReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::map<std::string, double> median_seconds_;  // by benchmark name
  std::map<std::string, double> first_seconds_;   // runs without repetitions (the smoke run)
};

}  // namespace bench
