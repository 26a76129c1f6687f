// The benchmark table under Wine, through the real DLL: ConvertToOut in coordinated mode and
// with nothing due, ConvertToIn, GetPicture, each beside its floor, then the host-scale runs.
//   bench_wine               the table (medians of 31 batches per case and floor)
//   bench_wine --smoke       a few calls of each and a small host, for the test command
//   bench_wine --rows-only   the table without its header (./project bench prints one)
//   bench_wine --only=TEXT   only the cases whose name holds TEXT ("GetPicture", "host")
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/table.h"
#include "bench/windows/export_cases.h"
#include "bench/windows/host_scale.h"
#include "bench/windows/plugin_exports.h"

int main(int argc, char** argv) {
  bool smoke = false, header = true;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
    if (std::strcmp(argv[i], "--rows-only") == 0) header = false;
    if (std::strncmp(argv[i], "--only=", 7) == 0) only = argv[i] + 7;
  }
  const bench::PluginLibrary library;
  if (!library.loaded()) {
    std::fprintf(stderr, "bench_wine: toran_01_razid.dll not found\n");
    return 1;
  }
  if (header) bench::PrintHeader();
  bench::RunExportCases(library.exports(), smoke ? 0.0 : 1.0, smoke ? 3 : 31, only);
  if (std::string("host").find(only) == std::string::npos) return 0;
  // The host-scale runs: a poll period of 60 offers (a minute, when each object is offered a
  // send once a second; the rounds run 50 times faster than that), and a request at every offer.
  bench::HostScalePlan steady, every_offer;
  every_offer.poll_period_rounds = 0;
  every_offer.round_seconds = 0;
  every_offer.rounds = 20;
  if (smoke) {
    steady = {100, 3, 2, 0.005};
    every_offer.objects = 100;
    every_offer.rounds = 2;
  }
  bench::RunHostScale(library.exports(), steady);
  bench::RunHostScale(library.exports(), every_offer);
  return 0;
}
