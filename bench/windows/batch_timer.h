#pragma once
// Timing under Wine: batches of calls timed with QueryPerformanceCounter, a case's batches
// alternating with its floor's, and the median time per call of each over all batches.
#include <functional>

namespace bench {

struct BatchPlan {
  int calls_per_batch = 1000;
  int batches = 31;
};

struct PairTimes {
  double case_seconds = -1;   // median per call
  double floor_seconds = -1;  // median per call; -1 when there is no floor
};

// Runs one warm-up batch of each, then plan.batches batches of each in turn.
PairTimes TimePair(const BatchPlan& plan, const std::function<void()>& case_call,
                   const std::function<void()>& floor_call);

}  // namespace bench
