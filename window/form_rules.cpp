/*
 * Carries commanded values between the object's record and the window's controls. Opening reads
 * them into a ControlStates; a choice writes the states back and zeroes LastExchange, as the tick
 * also does once the last exchange has grown old. No state is kept here between calls.
 */
#include "window/form_rules.h"

#include <algorithm>

#include "device/catalogue.h"
#include "device/rounding.h"
#include "device/win1251_text.h"

namespace toran::window {
namespace {

constexpr int kDispatcherItem = static_cast<int>(device::ControlMode::Dispatcher);
constexpr int kIndependentItem = static_cast<int>(device::ControlMode::Independent);
constexpr double kTenSeconds = 10.0 / kSecondsPerDay;
constexpr double kOverdueMark = 1.0;

}  // namespace

// With a screen 1920 wide, a window 485 wide and the cursor at x = 1800, the left edge becomes
// 1435. A window larger than the screen gets a negative corner.
Point PlaceAtCursor(Point cursor, Extent screen, Extent window) {
  return {std::min(cursor.x, screen.width - window.width),
          std::min(cursor.y, screen.height - window.height)};
}

int ModeItemOf(double set_mode) {
  const std::optional<std::int64_t> item = device::NearestInteger(set_mode);
  // The range is tested before the cast, so a huge number cannot wrap into a valid item.
  return item && *item >= 0 && *item <= kIndependentItem ? static_cast<int>(*item) : -1;
}

// 0.5 rounds to 0 and leaves the box clear; 0.6 rounds to 1 and ticks it.
bool OutputTickedOf(double set_out) {
  return device::RoundHalfEven(set_out) > 0;
}

ControlStates ControlStatesOf(const TObjectRec& object) {
  ControlStates states;
  states.mode_index = ModeItemOf(Param(object, device::piSetMode).Value);
  for (std::size_t n = 0; n < 3; ++n)
    states.outputs[n] = OutputTickedOf(Param(object, device::kSetOutParams[n]).Value);
  return states;
}

bool OutputBoxesEnabledAtOpening(const ControlStates& opening) {
  return opening.mode_index == kDispatcherItem;
}

void ApplyControls(TObjectRec& object, const ControlStates& controls) {
  Param(object, device::piSetMode).Value = static_cast<double>(controls.mode_index);
  for (std::size_t n = 0; n < 3; ++n)
    Param(object, device::kSetOutParams[n]).Value = controls.outputs[n] ? 1.0 : 0.0;
  Pack0(object).LastExchange = 0.0;
}

bool ChooseMode(TObjectRec& object, const ControlStates& controls) {
  object.ExchangeEnabled = controls.mode_index == kIndependentItem ? 0 : 255;
  ApplyControls(object, controls);
  return controls.mode_index == kDispatcherItem;
}

bool ApplyTenSecondRule(TObjectRec& object, DateTime now) {
  const double last = Pack0(object).LastExchange;
  // The overdue mark needs its own test: read as a time, 1.0 is far older than ten seconds and
  // would be zeroed.
  if (last == kOverdueMark || !(now - last >= kTenSeconds)) return false;
  Pack0(object).LastExchange = 0.0;
  return true;
}

std::string WindowTitle(const TObjectRec& object) {
  static constexpr auto kObject = device::win1251(u8"Объект №");
  static constexpr auto kType = device::win1251(u8". Тип: ");
  const std::int16_t number = object.Number;
  std::string title(kObject.view());
  title += std::to_string(number);
  title += ", ";
  title += ReadShortString(object.Name);
  title += kType.view();
  title += device::DeviceTypeText();
  return title;
}

}  // namespace toran::window
