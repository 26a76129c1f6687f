#pragma once
// The civil calendar and the device year, counted out day by day and year by year: slow, plain
// and sharing nothing with the plug-in's date code. Day numbers count from 30 December 1899,
// the host's date-time epoch.
#include <cstdint>

namespace oracle {

struct Date {
  int year, month, day;
};

inline bool LeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

inline int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// Day of the year, 1 January being 1.
inline int DayOfYear(const Date& d) {
  int n = d.day;
  for (int m = 1; m < d.month; ++m) n += DaysInMonth(d.year, m);
  return n;
}

// Days from 30 December 1899 to d, for years from 1900 on.
inline std::int64_t DayNumber(const Date& d) {
  std::int64_t n = 1;  // 31 December 1899
  for (int y = 1900; y < d.year; ++y) n += LeapYear(y) ? 366 : 365;
  return n + DayOfYear(d);
}

// The date of a day number of 2 (1 January 1900) or more.
inline Date DateOf(std::int64_t day_number) {
  std::int64_t left = day_number - 2;  // days after 1 January 1900
  Date d{1900, 1, 1};
  while (left >= (LeapYear(d.year) ? 366 : 365)) {
    left -= LeapYear(d.year) ? 366 : 365;
    ++d.year;
  }
  while (left >= DaysInMonth(d.year, d.month)) {
    left -= DaysInMonth(d.year, d.month);
    ++d.month;
  }
  d.day = static_cast<int>(left) + 1;
  return d;
}

// A wall-clock reading: its date and the seconds of its day.
struct Reading {
  Date date;
  std::int64_t second_of_day;
};

// The device year's second of a local-standard-time reading: the seconds since 1 January
// 00:00:00, and one day more from 1 March on in a year whose number is not divisible by 4 (the
// device counts a 29 February in every year; no other leap-year rule).
inline std::int64_t DeviceYearSecond(const Reading& r) {
  std::int64_t s = (DayOfYear(r.date) - 1) * std::int64_t{86400} + r.second_of_day;
  if (r.date.year % 4 != 0 && r.date.month >= 3) s += 86400;
  return s;
}

}  // namespace oracle
