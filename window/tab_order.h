#pragma once
// The keyboard's way through the control window: the controls that Tab visits, in the
// layout's tab order, and the one that takes the focus next. The host's message loop runs no
// dialog navigation for a window it did not create, so the window moves the focus itself.
#include <functional>
#include <optional>
#include <vector>

#include "window/control_layout.h"

namespace toran::window {

// The controls that take the focus, in Tab's order: the window's own controls by their tab
// order, the controls of a group box in the group box's place, by their tab order in it. A
// group box and a page only frame and take no focus themselves.
std::vector<ControlId> TabCycle();

// The control that Tab (Shift+Tab: backwards) moves the focus to from `from`, skipping those
// for which can_focus is false (disabled or hidden) and wrapping around at either end. From a
// control outside the cycle (the window itself) it is the first, or the last, that can take
// the focus. Nothing when none can.
std::optional<ControlId> NextTabStop(ControlId from, bool backwards,
                                     const std::function<bool(ControlId)>& can_focus);

}  // namespace toran::window
