#pragma once
// Texts of the device's coded values, as Windows-1251 strings that the caller owns.
// Comparisons are exact: a value is not brought to an integer first.
#include <string>

namespace toran {

// The text of a fault code (the value of piFault).
std::string FaultText(double value);
// The text of a control mode (the value of piMode).
std::string ModeText(double value);

}  // namespace toran
