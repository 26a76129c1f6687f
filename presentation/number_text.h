#pragma once
// The number text of a value: fixed-point with exactly two decimals ("%0.2f"), the given
// decimal separator, a minus sign for a negative value, no thousands separators. Any double is
// safe: NaN gives "nan", infinities "inf" and "-inf", the largest values all their digits.
#include <string>
#include <string_view>

namespace toran::presentation {

// Appends the number text of v to out.
void AppendNumberText(double v, std::string_view decimal_separator, std::string& out);

}  // namespace toran::presentation
