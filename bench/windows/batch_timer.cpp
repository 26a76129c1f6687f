/*
 * Times a call and its floor in alternating batches, so that drift in the machine's load falls on
 * both alike. TimePair takes per-call times from SecondsPerCall and reduces them to medians, which
 * a few disturbed batches hardly move.
 */
#include "bench/windows/batch_timer.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace bench {
namespace {

// Sorts its own copy, so the caller's order stays; needs at least one value.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double SecondsPerCall(const std::function<void()>& call, int calls) {
  static const double ticks_per_second = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  for (int i = 0; i < calls; ++i) call();
  QueryPerformanceCounter(&end);
  // At 10 MHz, 10000 ticks over 1000 calls give 1 us a call.
  return static_cast<double>(end.QuadPart - start.QuadPart) / ticks_per_second / calls;
}

}  // namespace

PairTimes TimePair(const BatchPlan& plan, const std::function<void()>& case_call,
                   const std::function<void()>& floor_call) {
  std::vector<double> case_times, floor_times;
  SecondsPerCall(case_call, plan.calls_per_batch);
  if (floor_call) SecondsPerCall(floor_call, plan.calls_per_batch);
  for (int b = 0; b < plan.batches; ++b) {
    case_times.push_back(SecondsPerCall(case_call, plan.calls_per_batch));
    if (floor_call) floor_times.push_back(SecondsPerCall(floor_call, plan.calls_per_batch));
  }
  return {Median(case_times), floor_call ? Median(floor_times) : -1.0};
}

}  // namespace bench
