#include "presentation/number_text.h"

#include <charconv>
#include <cmath>

namespace toran::presentation {

void AppendNumberText(double v, std::string_view decimal_separator, std::string& out) {
  if (std::isnan(v)) {  // the sign of a NaN means nothing
    out += "nan";
    return;
  }
  if (v == 0.0) v = 0.0;  // a zero has no sign: -0.0 reads "0.00"
  // DBL_MAX has 309 digits before the point: room for all of them, the sign and two decimals
  char digits[320];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 2);
  if (error != std::errc{}) return;  // cannot happen with this buffer; leaves the text empty
  const std::string_view text(digits, static_cast<std::size_t>(end - digits));
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) {  // "inf", "-inf"
    out += text;
    return;
  }
  out += text.substr(0, point);
  out += decimal_separator;
  out += text.substr(point + 1);
}

}  // namespace toran::presentation
