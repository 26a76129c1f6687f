// The benchmark table under Wine, through the real DLL: ConvertToOut in coordinated mode and
// with nothing due, ConvertToIn, GetPicture, each beside its floor, then the host-scale runs.
//   bench_wine               the table (medians of 31 batches per case and floor)
//   bench_wine --smoke       a few calls of each and a small host, for the test command
//   bench_wine --rows-only   the table without its header (./project bench prints one)
//   bench_wine --only=TEXT   only the cases whose name holds TEXT ("GetPicture", "host")
//   bench_wine --wineserver-pid=PID   count the CPU of the Wine server with this Linux process
//                            id in the host-scale runs (./project bench finds it)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/table.h"
#include "bench/windows/export_cases.h"
#include "bench/windows/host_scale.h"
#include "host/win32/plugin_library.h"

int main(int argc, char** argv) {
  bool smoke = false, header = true;
  std::string only;
  int wineserver_pid = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
    if (std::strcmp(argv[i], "--rows-only") == 0) header = false;
    if (std::strncmp(argv[i], "--only=", 7) == 0) only = argv[i] + 7;
    if (std::strncmp(argv[i], "--wineserver-pid=", 17) == 0)
      wineserver_pid = std::atoi(argv[i] + 17);
  }
  toran::host::PluginLibrary library;
  DWORD error = 0;
  if (!library.Load(&error)) {
    std::fprintf(stderr, "bench_wine: toran_01_razid.dll cannot be loaded (error %lu)\n", error);
    return 1;
  }
  if (header) bench::PrintHeader();
  bench::RunExportCases(library.exports(), smoke ? 0.0 : 1.0, smoke ? 3 : 31, only);
  if (std::string("host").find(only) == std::string::npos) return 0;
  // The host-scale runs, in rounds of one second in real time: 10,000 quiet objects, 1,000
  // coordinated ones on a schedule of 1,000 entries and, for a few rounds, 10,000 of them, each
  // polled once a minute; then, back to back, a request at every offer, the cost of one whole
  // exchange.
  bench::HostScalePlan quiet, coordinated, all_coordinated, every_offer;
  coordinated.objects = 1000;
  coordinated.schedule_entries = 1000;
  all_coordinated.schedule_entries = 1000;
  all_coordinated.rounds = 5;
  every_offer.poll_period_rounds = 0;
  every_offer.round_seconds = 0;
  every_offer.rounds = 20;
  if (smoke) {
    for (bench::HostScalePlan* plan : {&quiet, &coordinated, &all_coordinated, &every_offer}) {
      plan->objects = 50;
      plan->rounds = 2;
      plan->round_seconds = plan->round_seconds > 0 ? 0.01 : 0;
    }
  }
  bench::PrintIdleServerShare(smoke ? 0.01 : 5.0, wineserver_pid);
  bench::RunHostScale(library.exports(), quiet, wineserver_pid);
  bench::RunHostScale(library.exports(), coordinated, wineserver_pid);
  bench::RunHostScale(library.exports(), all_coordinated, wineserver_pid);
  bench::RunHostScale(library.exports(), every_offer, wineserver_pid);
  return 0;
}
