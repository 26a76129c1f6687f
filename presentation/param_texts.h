#pragma once
// Texts of the device's coded values, as Windows-1251 views of the plug-in's constant data.
// Comparisons are exact: a value is not brought to an integer first.
#include <string_view>

namespace toran::presentation {

// The text of a fault code (the value of piFault).
std::string_view FaultText(double value);
// The text of a control mode (the value of piMode).
std::string_view ModeText(double value);
// The text of a commanded mode (the value of piSetMode); -1.0 is "no change made".
std::string_view CommandText(double value);

}  // namespace toran::presentation
