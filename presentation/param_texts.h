#pragma once
// Texts of the device's coded values, as Windows-1251 strings that the caller owns.
// Comparisons are exact: a value is not brought to an integer first.
#include <string>
#include <string_view>

namespace toran {

// The text of a fault code (the value of piFault).
std::string FaultText(double value);
// The text of a control mode (the value of piMode).
std::string ModeText(double value);

// The same texts as views of the plug-in's constant data, for callers that only copy them.
std::string_view FaultTextView(double value);
std::string_view ModeTextView(double value);
// The text of a commanded mode (the value of piSetMode); -1.0 is "no change made".
std::string_view CommandTextView(double value);

}  // namespace toran
