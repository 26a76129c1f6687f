#pragma once
// The control window's layout: one table of its controls with their places, sizes, texts,
// colours and fonts, read by the window's one creation routine. Measures are pixels at 96 dots
// per inch, not scaled; positions are relative to the parent's client area. Texts are
// Windows-1251; colours are 0x00BBGGRR.
#include <cstdint>
#include <span>
#include <string_view>

namespace toran::window {

inline constexpr int kClientWidth = 485;
inline constexpr int kClientHeight = 262;
inline constexpr std::uint32_t kLavender = 0xDCC8C8;  // the window's and the mimic's ground

inline constexpr std::string_view kFontFace = "MS Sans Serif";
inline constexpr int kFontHeight = 11;  // character height, 8 points at 96 dpi
inline constexpr int kComboItemHeight = 13;

// Control identifiers double as the child windows' ids.
enum class ControlId : int {
  Window = 0,  // the parent of the top-level controls
  PageControl1 = 101,
  TabSheet1,
  Image1,
  Image2,
  GroupBox1,
  ComboBox1,
  CheckBox1,
  CheckBox2,
  CheckBox3,
  Label20,
  Label17,
  Label16,
};

enum class ControlKind { PageControl, TabSheet, Image, GroupBox, ComboBox, CheckBox, Label };
enum class FontStyle { Regular, Bold };

inline constexpr std::uint32_t kWindowTextColour = 0xFFFFFFFF;  // the system's window-text colour

struct ControlLayout {
  ControlId id;
  ControlKind kind;
  ControlId parent;
  int left, top, width, height;  // a label's size is its size at start: it sizes itself
  std::string_view text;         // caption, or the tab's caption for the page
  std::uint32_t colour;          // text colour
  FontStyle font;
  bool visible;
  bool enabled;
  int tab_order;  // among the parent's children; -1 for controls that take no focus
};

// Every control, parents before their children, in creation order.
std::span<const ControlLayout> ControlTable();
// The row of one control; the table holds every id but Window.
const ControlLayout& LayoutOf(ControlId id);

// The items of ComboBox1: the index is the control mode number.
std::span<const std::string_view> ModeItems();

// Check box of output n (0, 1, 2).
inline constexpr ControlId kOutputBoxes[3] = {ControlId::CheckBox1, ControlId::CheckBox2,
                                              ControlId::CheckBox3};

}  // namespace toran::window
