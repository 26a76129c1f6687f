#pragma once
// The user's regional formats, as Windows-1251 text for the host. On Windows they come from the
// locale API for the user's default locale; the native build uses a fixed fallback (hours,
// minutes, seconds with colons; day, month and four-digit year with dots). A date-time outside
// what the platform converts (NaN, infinite, before year 1 or after 9999) gives the empty text.
#include <string>

#include "host_interface/date_time.h"

namespace toran::platform {

// The time of day of v in the user's long time format.
std::string LongTimeText(DateTime v);
// The date of v in the user's short date format.
std::string ShortDateText(DateTime v);
// The user's decimal separator for numbers.
std::string DecimalSeparator();

}  // namespace toran::platform
