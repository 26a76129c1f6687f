// The fixed formats of the native build, which has no regional settings of the user: the time
// as hours, minutes and seconds with colons, the date as day, month and four-digit year with
// dots, and the decimal comma that goes with that date order in the system's Russian texts.
#include <chrono>
#include <cstdio>

#include "platform/locale_formats.h"

namespace toran::platform {

std::string LongTimeText(DateTime v) {
  const auto t = FromDateTime(v);
  if (!t) return {};
  using namespace std::chrono;
  const hh_mm_ss<seconds> time{floor<seconds>(*t - floor<days>(*t))};
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return text;
}

std::string ShortDateText(DateTime v) {
  const auto t = FromDateTime(v);
  if (!t) return {};
  using namespace std::chrono;
  const year_month_day ymd{floor<days>(*t)};
  char text[16];
  std::snprintf(text, sizeof text, "%02u.%02u.%04d", static_cast<unsigned>(ymd.day()),
                static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
  return text;
}

std::string DecimalSeparator() {
  return ",";
}

}  // namespace toran::platform
