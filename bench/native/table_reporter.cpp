/*
 * Registers cases and floors with Google Benchmark and turns the measured times into table rows.
 * RegisterCase also notes each case in a process-wide list; ReportRuns files times by benchmark
 * name, and Finalize walks the list, so rows keep registration order however the runs were
 * interleaved.
 */
#include "bench/native/table_reporter.h"

#include "bench/table.h"

namespace bench {
namespace {

struct CaseRow {
  std::string name, floor_name;
  bool has_floor;
};

std::vector<CaseRow>& Rows() {
  static std::vector<CaseRow> rows;
  return rows;
}

std::string FloorBenchmarkName(const std::string& name) {
  return name + " [floor]";
}

}  // namespace

void RegisterCase(const std::string& name, BenchFn case_fn, const std::string& floor_name,
                  BenchFn floor_fn) {
  const bool has_floor = static_cast<bool>(floor_fn);
  Rows().push_back({name, floor_name, has_floor});
  benchmark::RegisterBenchmark(name.c_str(), case_fn);
  if (has_floor) benchmark::RegisterBenchmark(FloorBenchmarkName(name).c_str(), floor_fn);
}

bool TableReporter::ReportContext(const Context&) {
  PrintHeader();
  return true;
}

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    // The adjusted time is per iteration in the run's own unit: 250 ns divided by 1e9 gives 2.5e-7
    // s.
    const double seconds =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    // The registered name without an aggregate suffix, so it matches the keys Finalize looks up.
    const std::string& name = run.run_name.function_name;
    if (run.run_type == Run::RT_Aggregate) {
      if (run.aggregate_name == "median") median_seconds_[name] = seconds;
    } else if (!first_seconds_.count(name)) {
      first_seconds_[name] = seconds;
    }
  }
}

void TableReporter::Finalize() {
  auto seconds_of = [this](const std::string& name) {
    if (auto m = median_seconds_.find(name); m != median_seconds_.end()) return m->second;
    if (auto f = first_seconds_.find(name); f != first_seconds_.end()) return f->second;
    // Negative means not measured, as for a case filtered out; PrintRow then shows a dash.
    return -1.0;
  };
  for (const CaseRow& row : Rows()) {
    const double floor = row.has_floor ? seconds_of(FloorBenchmarkName(row.name)) : -1.0;
    PrintRow(row.name, seconds_of(row.name), floor, row.has_floor ? row.floor_name : "");
  }
}

}  // namespace bench
