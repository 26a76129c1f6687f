/*
 * Turns the device's coded numbers into fixed Russian wording. The three lookups are independent:
 * each compares its double with whole-number codes and falls through to a catch-all text, so even
 * NaN gives a non-empty view. The views point at constants with static storage, so they stay valid
 * after the return, and the calls share no changing state.
 */
#include "presentation/param_texts.h"

#include "device/win1251_text.h"

namespace toran::presentation {
namespace {

// Being constexpr, the conversion from UTF-8 is done at compile time, and a lookup converts
// nothing.
constexpr auto kNoErrors = device::win1251(u8"Ошибок нет");
constexpr auto kNoLink = device::win1251(u8"Нет связи!");
constexpr auto kPlanError = device::win1251(u8"Ошибка в плане!");
constexpr auto kTampered = device::win1251(u8"Вскрытие!");
constexpr auto kMeterError = device::win1251(u8"Ошибка счетчика!");
constexpr auto kPowerError = device::win1251(u8"Ошибка питания!");
constexpr auto kUnknownError = device::win1251(u8"Неизвестная ошибка");

constexpr auto kAutonomous = device::win1251(u8"Автономное управление");
constexpr auto kCoordinated = device::win1251(u8"Координир. управление");
constexpr auto kDispatcher = device::win1251(u8"Диспетчерское управл.");
constexpr auto kIndependent = device::win1251(u8"Независимое управление");
constexpr auto kUnknownMode = device::win1251(u8"Неизвестное управление");

constexpr auto kNotChanged = device::win1251(u8"Не менялся");
constexpr auto kSetLocal = device::win1251(u8"Установить локальный");
constexpr auto kSetCoordinated = device::win1251(u8"Установить координированный");
constexpr auto kSetDispatcher = device::win1251(u8"Установить диспетчерский");
constexpr auto kSetAutonomous = device::win1251(u8"Установить автономный");
constexpr auto kUnknownCommand = device::win1251(u8"Неизвестный!");

}  // namespace

std::string_view FaultText(double value) {
  // -1.0, "no value", reads as no fault
  if (value == 0.0 || value == -1.0) return kNoErrors;
  if (value == 1.0) return kNoLink;
  if (value == 2.0) return kPlanError;
  if (value == 3.0) return kTampered;
  if (value == 4.0) return kMeterError;
  if (value == 5.0) return kPowerError;
  // Reached by 6.0, by a fraction such as 1.5, and by NaN, which equals nothing.
  return kUnknownError;
}

// Unlike in FaultText, -1.0 has no case here and ends as kUnknownMode.
std::string_view ModeText(double value) {
  if (value == 0.0) return kAutonomous;
  if (value == 1.0) return kCoordinated;
  if (value == 2.0) return kDispatcher;
  if (value == 3.0) return kIndependent;
  return kUnknownMode;
}

// The words of the commands are the cabinet's own: mode 0 is "local" and mode 3 "autonomous".
std::string_view CommandText(double value) {
  if (value == -1.0) return kNotChanged;
  if (value == 0.0) return kSetLocal;
  if (value == 1.0) return kSetCoordinated;
  if (value == 2.0) return kSetDispatcher;
  // The mode words cannot be reused here: for 3.0 ModeText gives kIndependent.
  if (value == 3.0) return kSetAutonomous;
  return kUnknownCommand;
}

}  // namespace toran::presentation
