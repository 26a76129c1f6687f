// The benchmark table under Wine, through the real DLL: ConvertToOut in coordinated mode and
// with nothing due, ConvertToIn, GetPicture, each beside its floor, then the host-scale run.
//   bench_wine               the table (medians of 31 batches per case and floor)
//   bench_wine --smoke       a few calls of each and a small host, for the test command
//   bench_wine --rows-only   the table without its header (./project bench prints one)
#include <cstdio>
#include <cstring>

#include "bench/table.h"
#include "bench/windows/export_cases.h"
#include "bench/windows/host_scale.h"
#include "bench/windows/plugin_exports.h"

int main(int argc, char** argv) {
  bool smoke = false, header = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
    if (std::strcmp(argv[i], "--rows-only") == 0) header = false;
  }
  const bench::PluginLibrary library;
  if (!library.loaded()) {
    std::fprintf(stderr, "bench_wine: toran_01_razid.dll not found\n");
    return 1;
  }
  if (header) bench::PrintHeader();
  bench::RunExportCases(library.exports(), smoke ? 0.0 : 1.0, smoke ? 3 : 31);
  if (smoke)
    bench::RunHostScale(library.exports(), 100, 2);
  else
    bench::RunHostScale(library.exports(), 10000, 50);
  return 0;
}
