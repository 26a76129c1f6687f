#pragma once
// The exports timed one call at a time under Wine, each beside its floor, as table rows.
#include <string>

#include "host/plugin_table.h"

namespace bench {

using PluginExports = toran::host::PluginTable;

// scale multiplies every case's batch size (1.0 for the table, tiny for the smoke run); only
// the cases whose name holds filter run.
void RunExportCases(const PluginExports& exports, double scale, int batches,
                    const std::string& filter);

// The current local date-time of the machine, as the host's records hold it.
double LocalDateTimeNow();

}  // namespace bench
