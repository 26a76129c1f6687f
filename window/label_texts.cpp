/*
 * Builds the label captions by joining a fixed heading to the value's text through one helper, so
 * all three share the same line break.
 */
#include "window/label_texts.h"

#include "device/win1251_text.h"

namespace toran::window {
namespace {

std::string TwoLines(std::string_view heading, std::string_view value) {
  std::string text(heading);
  text += kLabelBreak;
  text += value;
  return text;
}

}  // namespace

// Both arguments must already be Windows-1251, since their bytes are appended unconverted. The
// year mark joins the value, which keeps it on the second line.
std::string ClockCaption(std::string_view long_time, std::string_view short_date) {
  static constexpr auto kHeading = device::win1251(u8"Время на объекте:");
  static constexpr auto kYear = device::win1251(u8" г.");
  std::string value(long_time);
  value += ' ';
  value += short_date;
  value += kYear.view();
  return TwoLines(kHeading, value);
}

std::string FaultCaption(std::string_view fault_text) {
  static constexpr auto kHeading = device::win1251(u8"Ошибки:");
  return TwoLines(kHeading, fault_text);
}

std::string ModeCaption(std::string_view mode_text) {
  static constexpr auto kHeading = device::win1251(u8"Состояние:");
  return TwoLines(kHeading, mode_text);
}

}  // namespace toran::window
