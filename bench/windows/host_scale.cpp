#include "bench/windows/host_scale.h"

#include <windows.h>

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

}  // namespace

void RunHostScale(const PluginExports& dll, int objects, int rounds) {
  if (dll.ConvertToOut == nullptr || dll.ConvertToIn == nullptr) {
    std::printf("host scale: the exchange exports are not exported yet\n");
    return;
  }
  // Every object polled at each round: a poll period of 0 makes a request due whenever the
  // clock has moved on since the object's last reply, so each round is one poll of each.
  std::vector<std::unique_ptr<fixture::HostObject>> host;
  const double now = LocalDateTimeNow();
  for (int i = 0; i < objects; ++i) {
    host.push_back(std::make_unique<fixture::HostObject>());
    SetUpQuietObject(*host.back(), now, i + 1);
    host.back()->SetPollPeriod(0.0);
    host.back()->SetLastExchange(0.0);
  }
  std::uint8_t frame[256];
  std::uint8_t* buffer = frame;
  std::int32_t length = 0;
  long long sent = 0, taken = 0;
  const double cpu_start = ThreadSeconds(), wall_start = WallSeconds();
  for (int r = 0; r < rounds; ++r) {
    for (auto& object : host) {
      if (dll.ConvertToOut(object->get(), &buffer, &length) == 0) continue;
      ++sent;
      taken += dll.ConvertToIn(object->get(), kReply.data(), kReply.size()) != 0;
    }
  }
  const double cpu = ThreadSeconds() - cpu_start, wall = WallSeconds() - wall_start;
  const double per_object_round = cpu / (static_cast<double>(objects) * rounds);
  char name[96];
  std::snprintf(name, sizeof name, "host: %d objects x %d rounds, CPU per object per round",
                objects, rounds);
  PrintRow(name, per_object_round, -1, "");
  std::printf("  %lld requests sent, %lld replies taken; wall time per object per round %s\n",
              sent, taken, TimeText(wall / (static_cast<double>(objects) * rounds)).c_str());
  std::printf("  a host polling %d objects once a second spends %.3f%% of one core in the "
              "plug-in\n",
              objects, per_object_round * objects * 100.0);
}

}  // namespace bench
