// The keyboard's way through the control window: the layout's tab order with the group box's
// controls in its place, disabled controls skipped, wrapping at both ends.
#include "window/tab_order.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using toran::window::ControlId;
using toran::window::NextTabStop;
using toran::window::TabCycle;
using enum ControlId;

TEST(TabOrder, CycleFollowsTheLayout) {
  const std::vector<ControlId> expected = {ComboBox1, CheckBox1, CheckBox2, CheckBox3,
                                           PageControl1};
  EXPECT_EQ(TabCycle(), expected);
}

// Guards against a Tab that stops on a disabled box, stops at an end, or loses the focus.
TEST(TabOrder, NextStop) {
  const std::set<ControlId> boxes = {CheckBox1, CheckBox2, CheckBox3};
  const struct {
    const char* name;
    ControlId from;
    bool backwards;
    std::set<ControlId> disabled;
    std::optional<ControlId> next;
  } kRows[] = {
      {"combo to the first box", ComboBox1, false, {}, CheckBox1},
      {"box to box", CheckBox2, false, {}, CheckBox3},
      {"last box to the page control", CheckBox3, false, {}, PageControl1},
      {"wraps forwards", PageControl1, false, {}, ComboBox1},
      {"wraps backwards", ComboBox1, true, {}, PageControl1},
      {"backwards box to box", CheckBox2, true, {}, CheckBox1},
      {"disabled boxes skipped", ComboBox1, false, boxes, PageControl1},
      {"disabled boxes skipped backwards", PageControl1, true, boxes, ComboBox1},
      {"one box disabled", CheckBox1, false, {CheckBox2}, CheckBox3},
      {"the only one left keeps the focus", ComboBox1, false,
       {CheckBox1, CheckBox2, CheckBox3, PageControl1}, ComboBox1},
      {"none can take it", ComboBox1, false,
       {ComboBox1, CheckBox1, CheckBox2, CheckBox3, PageControl1}, std::nullopt},
      {"from the window: the first", Window, false, {}, ComboBox1},
      {"from the window backwards: the last", Window, true, {}, PageControl1},
      {"from a label: the first that can", Label16, false, {ComboBox1}, CheckBox1},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NextTabStop(row.from, row.backwards,
                          [&](ControlId id) { return row.disabled.count(id) == 0; }),
              row.next);
  }
}

}  // namespace
