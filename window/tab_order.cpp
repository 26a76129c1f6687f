#include "window/tab_order.h"

#include <algorithm>

namespace toran::window {
namespace {

bool TakesFocus(ControlKind kind) {
  return kind == ControlKind::ComboBox || kind == ControlKind::CheckBox ||
         kind == ControlKind::PageControl;
}

// The children of parent that have a tab order, by that order (the table's order for ties).
std::vector<const ControlLayout*> TabChildren(ControlId parent) {
  std::vector<const ControlLayout*> children;
  for (const ControlLayout& row : ControlTable())
    if (row.parent == parent && row.tab_order >= 0) children.push_back(&row);
  std::stable_sort(children.begin(), children.end(),
                   [](const ControlLayout* a, const ControlLayout* b) {
                     return a->tab_order < b->tab_order;
                   });
  return children;
}

void AppendCycle(ControlId parent, std::vector<ControlId>& cycle) {
  for (const ControlLayout* row : TabChildren(parent)) {
    if (TakesFocus(row->kind)) cycle.push_back(row->id);
    AppendCycle(row->id, cycle);  // a frame's controls stand in its place
  }
}

}  // namespace

std::vector<ControlId> TabCycle() {
  std::vector<ControlId> cycle;
  AppendCycle(ControlId::Window, cycle);
  return cycle;
}

std::optional<ControlId> NextTabStop(ControlId from, bool backwards,
                                     const std::function<bool(ControlId)>& can_focus) {
  const std::vector<ControlId> cycle = TabCycle();
  const auto n = static_cast<int>(cycle.size());
  if (n == 0) return std::nullopt;
  const auto at = std::find(cycle.begin(), cycle.end(), from);
  const int step = backwards ? n - 1 : 1;
  // Outside the cycle the search starts just before the first control (after the last).
  int i = at != cycle.end() ? static_cast<int>(at - cycle.begin()) : (backwards ? 0 : n - 1);
  for (int tried = 0; tried < n; ++tried) {
    i = (i + step) % n;
    if (can_focus(cycle[static_cast<std::size_t>(i)])) return cycle[static_cast<std::size_t>(i)];
  }
  return std::nullopt;
}

}  // namespace toran::window
