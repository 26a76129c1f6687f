/*
 * Holds the constant table that describes the control window and gives three read-only ways into
 * it: all rows in creation order, one row by id, and the mode chooser's item texts. Captions are
 * converted to Windows-1251 first and the rows hold only views of them, so the converted texts are
 * constants that last as long as the program. Nothing here changes at run time, so the calls may
 * come in any order.
 */
#include "window/control_layout.h"

#include <algorithm>
#include <array>

#include "device/win1251_text.h"

namespace toran::window {
namespace {

constexpr auto kTabCaption = device::win1251(u8"Мнемосхема");
constexpr auto kGroupCaption = device::win1251(u8"Управление");
constexpr auto kOutput1 = device::win1251(u8"Выход 1");
constexpr auto kOutput2 = device::win1251(u8"Выход 2");
constexpr auto kOutput3 = device::win1251(u8"Выход 3");
constexpr auto kStateCaption = device::win1251(u8"Состояние");
constexpr auto kTimeCaption = device::win1251(u8"Время");
constexpr auto kErrorsCaption = device::win1251(u8"Ошибки");

constexpr auto kAutonomous = device::win1251(u8"автономное");
constexpr auto kCoordinated = device::win1251(u8"координированное");
constexpr auto kDispatcher = device::win1251(u8"диспетчерское");
constexpr auto kIndependent = device::win1251(u8"независимое");

// The order is part of the data: an item's index is the number stored as the commanded mode, so
// moving a text here would make the chooser select a different mode.
constexpr std::array<std::string_view, 4> kModeItems = {kAutonomous, kCoordinated, kDispatcher,
                                                        kIndependent};

using enum ControlId;
using K = ControlKind;
using F = FontStyle;
// Lies outside the 0x00BBGGRR range, so no real colour can equal it.
constexpr std::uint32_t kText = kWindowTextColour;

// The check boxes take the group box's bold font; the combo box keeps the regular one.
constexpr std::array<ControlLayout, 12> kTable = {{
    {PageControl1, K::PageControl, Window, 0, 0, 337, 257, kTabCaption, kText, F::Regular, true,
     true, 1},
    {TabSheet1, K::TabSheet, PageControl1, 0, 0, 0, 0, kTabCaption, kText, F::Regular, true, true,
     -1},
    {Image1, K::Image, TabSheet1, 0, 1, 320, 220, {}, kText, F::Regular, false, true, -1},
    {Image2, K::Image, TabSheet1, 0, 1, 320, 220, {}, kText, F::Regular, true, true, -1},
    {GroupBox1, K::GroupBox, Window, 336, 8, 145, 137, kGroupCaption, kText, F::Bold, true, true,
     0},
    {ComboBox1, K::ComboBox, GroupBox1, 16, 20, 113, 19, {}, kText, F::Regular, true, true, 0},
    {CheckBox1, K::CheckBox, GroupBox1, 24, 56, 97, 17, kOutput1, kText, F::Bold, true, false, 1},
    {CheckBox2, K::CheckBox, GroupBox1, 24, 80, 97, 17, kOutput2, kText, F::Bold, true, false, 2},
    {CheckBox3, K::CheckBox, GroupBox1, 24, 104, 97, 17, kOutput3, kText, F::Bold, true, false, 3},
    {Label20, K::Label, Window, 336, 152, 64, 13, kStateCaption, 0x008000, F::Bold, true, true, -1},
    {Label17, K::Label, Window, 336, 184, 39, 13, kTimeCaption, 0xFF0000, F::Bold, true, true, -1},
    {Label16, K::Label, Window, 336, 216, 47, 13, kErrorsCaption, 0x0000FF, F::Bold, true, true,
     -1},
}};

}  // namespace

std::span<const ControlLayout> ControlTable() {
  return kTable;
}

const ControlLayout& LayoutOf(ControlId id) {
  // Window has no row, so asking for it yields the first row, PageControl1's: the reference is
  // valid for any id, but the row's own id may then differ.
  const auto* row = std::find_if(kTable.begin(), kTable.end(),
                                 [id](const ControlLayout& r) { return r.id == id; });
  return row != kTable.end() ? *row : kTable.front();
}

std::span<const std::string_view> ModeItems() {
  return kModeItems;
}

}  // namespace toran::window
