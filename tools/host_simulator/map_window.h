#pragma once
// The dispatch program's main window: the map with every object's tile, redrawn as states
// change; a click selects a tile, a double click (or Enter) opens its control window, and keys
// tell the selected cabinet to fault (F), open its tamper contact (T), fail a check (C), lose
// its link (L), ask for a repoll (R) or garble its next reply (G); S saves the map. The exchange
// loop runs on its timer. In a headless run it saves the pictures, writes the summary and closes
// after the given time.
#include "tools/host_simulator/simulator.h"

namespace toran::host_simulator {

// Runs the window and its message loop until the window closes; the process's exit code.
int RunMapWindow(Simulator& simulator);

}  // namespace toran::host_simulator
