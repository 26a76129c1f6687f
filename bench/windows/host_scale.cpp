#include "bench/windows/host_scale.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_objects.h"
#include "bench/table.h"
#include "bench/windows/export_cases.h"

namespace bench {
namespace {

// CPU time of the calling thread, user and kernel, in seconds.
double ThreadSeconds() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& f) {
    return static_cast<double>(static_cast<std::uint64_t>(f.dwHighDateTime) << 32 |
                               f.dwLowDateTime) /
           1e7;
  };
  return seconds(kernel) + seconds(user);
}

double WallSeconds() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void WaitUntil(double wall) {
  for (double now = WallSeconds(); now < wall; now = WallSeconds())
    Sleep(static_cast<DWORD>((wall - now) * 1000));
}

}  // namespace

void RunHostScale(const PluginExports& dll, const HostScalePlan& plan) {
  if (dll.ConvertToOut == nullptr || dll.ConvertToIn == nullptr) {
    std::printf("host scale: the exchange exports are not exported yet\n");
    return;
  }
  // The objects' last exchanges are spread evenly over one poll period, as in a host that has
  // run for a while, so that each round about 1/poll_period_rounds of them fall due. With no
  // poll period every offer finds a request due: the clock has moved on since the reply.
  const double round_days = plan.round_seconds * kSecond;
  const double poll_days = plan.poll_period_rounds * round_days;
  std::vector<std::unique_ptr<fixture::HostObject>> host;
  const double now = LocalDateTimeNow();
  for (int i = 0; i < plan.objects; ++i) {
    host.push_back(std::make_unique<fixture::HostObject>());
    fixture::HostObject& o = *host.back();
    SetUpQuietObject(o, now, i + 1);
    o.SetPollPeriod(poll_days);
    const int phase = plan.poll_period_rounds > 0 ? i % plan.poll_period_rounds : 0;
    o.SetLastExchange(plan.poll_period_rounds > 0 ? now - (phase + 0.5) * round_days : 0.0);
  }
  std::uint8_t frame[256];
  std::uint8_t* buffer = frame;
  std::int32_t length = 0;
  long long sent = 0, taken = 0;
  double busy_wall = 0;
  const double cpu_start = ThreadSeconds(), wall_start = WallSeconds();
  for (int r = 0; r < plan.rounds; ++r) {
    WaitUntil(wall_start + r * plan.round_seconds);
    const double round_start = WallSeconds();
    for (auto& object : host) {
      if (dll.ConvertToOut(object->get(), &buffer, &length) == 0) continue;
      ++sent;
      taken += dll.ConvertToIn(object->get(), kReply.data(), kReply.size()) != 0;
    }
    busy_wall += WallSeconds() - round_start;
  }
  // The thread's CPU time moves in steps of the system's clock tick (10 ms or so): a short run
  // may see none.
  const double cpu = std::max(0.0, ThreadSeconds() - cpu_start);
  const double offers = static_cast<double>(plan.objects) * plan.rounds;
  const double per_offer = cpu / offers;
  char name[96];
  if (plan.poll_period_rounds > 0)
    std::snprintf(name, sizeof name, "host: %d objects, poll period %d offers, CPU per offer",
                  plan.objects, plan.poll_period_rounds);
  else
    std::snprintf(name, sizeof name, "host: %d objects, a request at every offer, CPU per offer",
                  plan.objects);
  PrintRow(name, per_offer, -1, "");
  std::printf(
      "  %d rounds: %lld requests sent (%.1f%% of offers), %lld replies taken; "
      "wall time per offer %s\n",
      plan.rounds, sent, 100.0 * sent / offers, taken, TimeText(busy_wall / offers).c_str());
  std::printf(
      "  a host offering each of %d objects a send once a second spends %.2f%% of one "
      "core in the plug-in\n",
      plan.objects, per_offer * plan.objects * 100.0);
}

}  // namespace bench
