// The user's regional formats from the Windows locale API (the user's default locale), in
// UTF-16 from the system and converted to Windows-1251 for the host with that code page named.
#include <windows.h>

#include <chrono>
#include <iterator>
#include <optional>

#include "platform/locale_formats.h"
#include "platform/win32/win1251_conversion.h"

namespace toran::platform {
namespace {

std::optional<SYSTEMTIME> ToSystemTime(DateTime v) {
  const auto t = FromDateTime(v);
  if (!t) return std::nullopt;
  using namespace std::chrono;
  const sys_days day = floor<days>(*t);
  const year_month_day ymd{day};
  const hh_mm_ss<milliseconds> time{*t - day};
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
  st.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
  st.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
  st.wDayOfWeek = static_cast<WORD>(weekday{day}.c_encoding());
  st.wHour = static_cast<WORD>(time.hours().count());
  st.wMinute = static_cast<WORD>(time.minutes().count());
  st.wSecond = static_cast<WORD>(time.seconds().count());
  st.wMilliseconds = static_cast<WORD>(time.subseconds().count());
  return st;
}

// Calls format(buffer, capacity) -> characters written including the zero, 0 on failure; a
// text longer than the stack buffer is formatted again into one of the size the API asks for.
template <typename Format>
std::string FormatToWin1251(Format format) {
  wchar_t small[80];
  int written = format(small, static_cast<int>(std::size(small)));
  if (written > 0) return Win1251FromWide({small, static_cast<std::size_t>(written - 1)});
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
  const int needed = format(nullptr, 0);
  if (needed <= 0) return {};
  std::wstring large(static_cast<std::size_t>(needed), L'\0');
  written = format(large.data(), needed);
  return written > 0 ? Win1251FromWide({large.data(), static_cast<std::size_t>(written - 1)})
                     : std::string{};
}

}  // namespace

std::string LongTimeText(DateTime v) {
  const auto st = ToSystemTime(v);
  if (!st) return {};
  // no flags and no picture: the user's long time format
  return FormatToWin1251([&](wchar_t* out, int capacity) {
    return GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &*st, nullptr, out, capacity);
  });
}

std::string ShortDateText(DateTime v) {
  const auto st = ToSystemTime(v);
  if (!st) return {};
  return FormatToWin1251([&](wchar_t* out, int capacity) {
    return GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &*st, nullptr, out, capacity);
  });
}

std::string DecimalSeparator() {
  std::string separator = FormatToWin1251([](wchar_t* out, int capacity) {
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, out, capacity);
  });
  return separator.empty() ? std::string(".") : separator;
}

}  // namespace toran::platform
