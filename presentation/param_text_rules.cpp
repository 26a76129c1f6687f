/*
 * Chooses the text of a device parameter by its index, in two forms. BuildParamText reads the
 * value from the object's record and can add a prefix or the record's caption, while
 * BuildParamStringText takes the value from the caller and words it alone. Both empty out first
 * and then append, so no text of an earlier call remains. Faults, modes and date-times go through
 * the same functions in both.
 */
#include "presentation/param_text_rules.h"

#include <string_view>

#include "device/catalogue.h"
#include "device/win1251_text.h"
#include "presentation/number_text.h"
#include "presentation/param_texts.h"

namespace toran::presentation {
namespace {

constexpr auto kTimePrefix = device::win1251(u8"Время: ");
constexpr auto kYearMark = device::win1251(u8"г.");

constexpr auto kOut1Off = device::win1251(u8"Выход 1 отключен");
constexpr auto kOut2Off = device::win1251(u8"Выход 2 отключен");
constexpr auto kOut3Off = device::win1251(u8"Выход 3 отключен");
constexpr auto kOut1On = device::win1251(u8"Выход 1 включен");
constexpr auto kOut2On = device::win1251(u8"Выход 2 включен");
constexpr auto kOut3On = device::win1251(u8"Выход 3 включен");
// Subscripted by index - piOut1, here and in kOutputOn, so the entries must keep the order of the
// outputs and the three indices must be consecutive.
constexpr std::string_view kOutputOff[] = {kOut1Off, kOut2Off, kOut3Off};
constexpr std::string_view kOutputOn[] = {kOut1On, kOut2On, kOut3On};
constexpr auto kCheckAbsent = device::win1251(u8": Нет");
constexpr auto kCheckPresent = device::win1251(u8": Есть");
constexpr auto kCaptionOnly = device::win1251(u8": ");

constexpr auto kOff = device::win1251(u8"Отключен");
constexpr auto kOn = device::win1251(u8"Включен");
constexpr auto kAbsent = device::win1251(u8"Нет");
constexpr auto kPresent = device::win1251(u8"Есть");
constexpr auto kSwitchOff = device::win1251(u8"Отключить");
constexpr auto kSwitchOn = device::win1251(u8"Включить");

bool IsCheck(int index) {
  return index >= device::piInA && index <= device::piOutC2;
}

void AppendNumber(double v, const TextFormats& formats, std::string& out) {
  AppendNumberText(v, formats.DecimalSeparator(), out);
}

}  // namespace

void AppendDateTimeText(DateTime v, const TextFormats& formats, std::string& out) {
  const std::string time = formats.LongTime(v);
  const std::string date = formats.ShortDate(v);
  // Both parts are built before anything is appended, so a failure adds nothing: BuildParamText
  // then gives the time prefix alone, BuildParamStringText an empty text.
  if (time.empty() || date.empty()) return;  // a date-time the platform cannot convert
  out += time;
  out += "  ";
  out += date;
  out += kYearMark.view();
}

void BuildParamText(const TObjectRec& object, int pack, int index, const TextFormats& formats,
                    std::string& out) {
  out.clear();
  // Tested before Param is called, so an index outside piTime to piTamper never reaches the record
  // and gives an empty text.
  if (pack != 0 || index < device::piTime || index > device::piTamper)
    return;  // no such record for this device
  const TParamRec& record = Param(object, index);
  const double value = record.Value;
  if (index == device::piTime) {
    out += kTimePrefix.view();
    AppendDateTimeText(value, formats, out);
  } else if (index == device::piFault) {
    out += FaultText(value);
  } else if (index == device::piMode) {
    out += ModeText(value);
  } else if (index >= device::piOut1 && index <= device::piOut3) {
    // Only a zero, of either sign, reads as off; a negative value or NaN reads as on.
    out += value == 0.0 ? kOutputOff[index - device::piOut1] : kOutputOn[index - device::piOut1];
  } else {
    out += ReadShortString(record.Caption);
    if (IsCheck(index))
      out += value == 0.0 ? kCheckAbsent.view() : kCheckPresent.view();
    else
      out += kCaptionOnly.view();  // the failure count, the commands and the tamper contact
  }
}

void BuildParamStringText(int pack, int index, double v, const TextFormats& formats,
                          std::string& out) {
  out.clear();
  // For any other pack the index is ignored and the value is written as a number: 1.5 with a comma
  // as separator gives 1,50.
  if (pack != 0) return AppendNumber(v, formats, out);
  if (index == device::piTime) return AppendDateTimeText(v, formats, out);
  // No record is read here, so any index is accepted; one that matches no branch ends as a number.
  if (index == device::piFault) {
    out += FaultText(v);
  } else if (index == device::piMode) {
    out += ModeText(v);
  } else if (index >= device::piOut1 && index <= device::piOut3) {
    out += v == 0.0 ? kOff.view() : kOn.view();
  } else if (IsCheck(index)) {
    out += v == 0.0 ? kAbsent.view() : kPresent.view();
  } else if (index == device::piSetMode) {
    out += CommandText(v);
  } else if (index >= device::piSetOut1 && index <= device::piSetOut3) {
    // A command is worded as an order to switch, where the reported outputs above are worded as a
    // state.
    out += v == 0.0 ? kSwitchOff.view() : kSwitchOn.view();
  } else {  // the failure count, the tamper contact, and indices outside the catalogue
    AppendNumber(v, formats, out);
  }
}

}  // namespace toran::presentation
