#include "bench/windows/host_scale.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_objects.h"
#include "bench/table.h"
#include "bench/windows/export_cases.h"
#include "bench/windows/linux_cpu.h"
#include "bench/windows/schedule_file.h"

namespace bench {
namespace {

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

// CPU seconds of this process and of the Wine server (-1 where not known).
struct Cpu {
  double process = -1, server = -1;
};

Cpu CpuNow(int wineserver_pid) {
  return {ProcessCpuSeconds(), wineserver_pid > 0 ? LinuxProcessCpuSeconds(wineserver_pid) : -1.0};
}

std::string Share(double cpu_seconds, double wall_seconds) {
  if (cpu_seconds < 0 || wall_seconds <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", 100.0 * cpu_seconds / wall_seconds);
  return text;
}

}  // namespace

void RunHostScale(const PluginExports& dll, const HostScalePlan& plan, int wineserver_pid) {
  if (dll.ConvertToOut == nullptr || dll.ConvertToIn == nullptr) {
    std::printf("host scale: the exchange exports are not exported yet\n");
    return;
  }
  const bool coordinated = plan.schedule_entries > 0;
  const std::unique_ptr<ScheduleFile> schedule =
      coordinated ? std::make_unique<ScheduleFile>(plan.schedule_entries) : nullptr;
  if (schedule && !schedule->written()) {
    std::printf("host scale: the schedule file could not be written\n");
    return;
  }
  // The objects' last exchanges are spread evenly over one poll period, as in a host that has
  // run for a while, so that each round about 1/poll_period_rounds of them fall due. With no
  // poll period every offer finds a request due: the clock has moved on since the reply. A
  // coordinated object reports the outputs its schedule commands (taken at its first offer), so
  // only its poll makes a request.
  const double round_days = (plan.round_seconds > 0 ? plan.round_seconds : 1.0) * kSecond;
  const double poll_days = plan.poll_period_rounds * round_days;
  std::vector<std::unique_ptr<fixture::HostObject>> host;
  const double now = LocalDateTimeNow();
  std::uint8_t frame[256];
  std::uint8_t* buffer = frame;
  std::int32_t length = 0;
  for (int i = 0; i < plan.objects; ++i) {
    host.push_back(std::make_unique<fixture::HostObject>());
    fixture::HostObject& o = *host.back();
    SetUpQuietObject(o, now, i + 1);
    if (coordinated) {
      o.SetScheduleFile(schedule->narrow_path());
      o.SetValue(toran::device::piSetMode, 1.0);
      o.SetValue(toran::device::piMode, 1.0);
      // The first call takes the commanded outputs from the schedule and sends them; the
      // cabinet is taken to have answered and to report them.
      dll.ConvertToOut(o.get(), &buffer, &length);
      for (int k = 0; k < 3; ++k)
        o.SetValue(toran::device::piOut1 + k, o.Value(toran::device::piSetOut1 + k));
      o.SetValue(toran::device::piLinkFailures, 0.0);
    }
    o.SetPollPeriod(poll_days);
    const int phase = plan.poll_period_rounds > 0 ? i % plan.poll_period_rounds : 0;
    o.SetLastExchange(plan.poll_period_rounds > 0 ? now - (phase + 0.5) * round_days : 0.0);
  }
  // The cabinets' reply: in autonomous mode, or for coordinated objects in coordinated mode with
  // the outputs the schedule commands, so that a reply leaves nothing to repeat.
  std::array<std::uint8_t, kReply.size()> reply = kReply;
  if (coordinated && !host.empty()) {
    reply[11] = 0x01;
    constexpr std::uint8_t kOutputBits[] = {0x80, 0x40, 0x20};
    for (int k = 0; k < 3; ++k)
      if (host.front()->Value(toran::device::piSetOut1 + k) > 0) reply[11] |= kOutputBits[k];
  }
  long long sent = 0, taken = 0;
  const Cpu cpu_start = CpuNow(wineserver_pid);
  const double wall_start = WallSeconds();
  for (int r = 0; r < plan.rounds; ++r) {
    WaitUntil(wall_start + r * plan.round_seconds);
    for (auto& object : host) {
      if (dll.ConvertToOut(object->get(), &buffer, &length) == 0) continue;
      ++sent;
      taken += dll.ConvertToIn(object->get(), reply.data(), reply.size()) != 0;
    }
  }
  WaitUntil(wall_start + plan.rounds * plan.round_seconds);  // the last round's second too
  const double wall = WallSeconds() - wall_start;
  const Cpu cpu_end = CpuNow(wineserver_pid);
  const double process = cpu_start.process >= 0 ? cpu_end.process - cpu_start.process : -1;
  const double server = cpu_start.server >= 0 ? cpu_end.server - cpu_start.server : -1;
  const double offers = static_cast<double>(plan.objects) * plan.rounds;

  char name[96];
  std::snprintf(name, sizeof name, "host: %d %s objects, %s, CPU per offer", plan.objects,
                coordinated ? "coordinated" : "quiet",
                plan.poll_period_rounds > 0 ? "poll period 60 s" : "a request at every offer");
  const double both = process >= 0 && server >= 0 ? process + server : process;
  PrintRow(name, both >= 0 ? both / offers : -1, -1,
           server >= 0 ? "process and Wine server" : "process");
  char rounds[48] = "back to back";
  if (plan.round_seconds > 0)
    std::snprintf(rounds, sizeof rounds, "of %g s in real time", plan.round_seconds);
  std::printf("  %d rounds %s: %lld requests sent (%.1f%% of offers), %lld replies taken\n",
              plan.rounds, rounds, sent, 100.0 * sent / offers, taken);
  if (plan.round_seconds > 0) {
    std::printf("  share of one core over %.1f s: process %s, Wine server %s, together %s\n", wall,
                Share(process, wall).c_str(), Share(server, wall).c_str(),
                Share(both, wall).c_str());
    // A round that takes longer than its second starts the next one late: the host cannot
    // offer every object a send once a second.
    if (wall > 1.05 * plan.rounds * plan.round_seconds)
      std::printf("  the rounds overran their %g s: %.2f s a round\n", plan.round_seconds,
                  wall / plan.rounds);
  } else {
    // Back to back the rounds measure the cost of an offer; a host offering every object a send
    // once a second spends objects times that each second.
    const double second = plan.objects / offers;
    std::printf(
        "  a host offering each of %d objects a send once a second: process %s, Wine server %s, "
        "together %s of one core\n",
        plan.objects, Share(process * second, 1).c_str(), Share(server * second, 1).c_str(),
        Share(both * second, 1).c_str());
  }
}

void PrintIdleServerShare(double seconds, int wineserver_pid) {
  if (wineserver_pid <= 0) return;
  const Cpu start = CpuNow(wineserver_pid);
  const double wall_start = WallSeconds();
  WaitUntil(wall_start + seconds);
  const Cpu end = CpuNow(wineserver_pid);
  const double wall = WallSeconds() - wall_start;
  std::printf("host: nothing called for %.1f s: process %s, Wine server %s of one core\n", wall,
              Share(start.process >= 0 ? end.process - start.process : -1, wall).c_str(),
              Share(start.server >= 0 ? end.server - start.server : -1, wall).c_str());
}

}  // namespace bench
