// The control window's layout table: one row per control, parents first, every control inside
// its parent, texts and colours as the window shows them.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "device/win1251_text.h"
#include "window/control_layout.h"

namespace {

using namespace toran::window;

// Guards against a control outside its frame, a child created before its parent, or a row lost.
TEST(ControlLayout, EveryControlOnceInsideItsParent) {
  // Ids of the rows already passed. One walk over the table then proves both rules: an id met
  // again fails to insert, and a parent not yet in the set comes too late in the table.
  std::set<ControlId> seen;
  for (const ControlLayout& row : ControlTable()) {
    SCOPED_TRACE(static_cast<int>(row.id));
    EXPECT_TRUE(seen.insert(row.id).second) << "twice";
    EXPECT_TRUE(row.parent == ControlId::Window || seen.count(row.parent)) << "parent first";
    // Tab sheets and labels skip only the size checks below; they are already in the set, so they
    // count as possible parents and in the final total.
    if (row.kind == ControlKind::TabSheet || row.kind == ControlKind::Label) continue;
    // A control placed on the window or on TabSheet1 is measured against the window's client area.
    // Any other control is measured against its own parent's width and height, because left and
    // top count from the parent's corner.
    int width = kClientWidth, height = kClientHeight;
    if (row.parent != ControlId::Window && row.parent != ControlId::TabSheet1) {
      width = LayoutOf(row.parent).width;
      height = LayoutOf(row.parent).height;
    }
    EXPECT_GE(row.left, 0);
    EXPECT_LE(row.left + row.width, width);
    EXPECT_LE(row.top + row.height, height);
  }
  // The loop can only judge rows that exist, so a row dropped from the table shows up here, as a
  // set smaller than 12.
  EXPECT_EQ(seen.size(), 12u);
}

TEST(ControlLayout, TextsColoursAndStates) {
  struct Row {
    ControlId id;
    std::string_view text;
    std::uint32_t colour;
    FontStyle font;
    bool enabled;
  };
  // The texts are converted to Windows-1251 at compile time and kept in static storage, because
  // the rows below hold only views of them. The comparison is therefore byte for byte in the
  // window's encoding, not in UTF-8.
  static constexpr auto kTab = toran::device::win1251(u8"Мнемосхема");
  static constexpr auto kGroup = toran::device::win1251(u8"Управление");
  static constexpr auto kOut1 = toran::device::win1251(u8"Выход 1");
  static constexpr auto kState = toran::device::win1251(u8"Состояние");
  static constexpr auto kTime = toran::device::win1251(u8"Время");
  static constexpr auto kErrors = toran::device::win1251(u8"Ошибки");
  const Row rows[] = {
      {ControlId::PageControl1, kTab, kWindowTextColour, FontStyle::Regular, true},
      {ControlId::GroupBox1, kGroup, kWindowTextColour, FontStyle::Bold, true},
      {ControlId::ComboBox1, "", kWindowTextColour, FontStyle::Regular, true},
      {ControlId::CheckBox1, kOut1, kWindowTextColour, FontStyle::Bold, false},
      {ControlId::Label20, kState, 0x008000, FontStyle::Bold, true},
      {ControlId::Label17, kTime, 0xFF0000, FontStyle::Bold, true},
      {ControlId::Label16, kErrors, 0x0000FF, FontStyle::Bold, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.id));
    const ControlLayout& layout = LayoutOf(row.id);
    EXPECT_EQ(layout.text, row.text);
    EXPECT_EQ(layout.colour, row.colour);
    EXPECT_EQ(layout.font, row.font);
    EXPECT_EQ(layout.enabled, row.enabled);
  }
  EXPECT_FALSE(LayoutOf(ControlId::Image1).visible);
  EXPECT_TRUE(LayoutOf(ControlId::Image2).visible);

  const auto items = ModeItems();
  // This one is an ASSERT because items 2 and 3 are indexed below; with a shorter list those reads
  // would go past the end.
  ASSERT_EQ(items.size(), 4u);
  static constexpr auto kDispatcher = toran::device::win1251(u8"диспетчерское");
  static constexpr auto kIndependent = toran::device::win1251(u8"независимое");
  EXPECT_EQ(items[2], kDispatcher.view());
  EXPECT_EQ(items[3], kIndependent.view());
}

}  // namespace
