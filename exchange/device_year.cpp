#include "exchange/device_year.h"

namespace toran::exchange {
namespace {

using namespace std::chrono;

// The device counts a 29 February in every year: from 1 March of a year that is not
// divisible by 4 it is one day ahead of the calendar.
bool DeviceDayAhead(year_month_day date) {
  return static_cast<int>(date.year()) % 4 != 0 && date.month() >= March;
}

}  // namespace

std::uint32_t DeviceYearSecond(sys_seconds local_standard) {
  const year_month_day date{floor<days>(local_standard)};
  const sys_days new_year = date.year() / January / 1;
  auto second = (local_standard - new_year).count();
  if (DeviceDayAhead(date)) second += 86400;
  return static_cast<std::uint32_t>(second);
}

std::uint32_t RequestSecondsLeft(sys_seconds local_standard) {
  return kRequestSecondsLeftBase - DeviceYearSecond(local_standard);
}

std::uint8_t YearOffset(sys_seconds local_standard) {
  const year_month_day date{floor<days>(local_standard)};
  return static_cast<std::uint8_t>(static_cast<unsigned>(static_cast<int>(date.year()) - 2000));
}

std::uint32_t ScheduleTime(sys_seconds local_standard) {
  // The added day is 43200 units of 2 seconds, the same as adding 86400 s before halving.
  return DeviceYearSecond(local_standard) / 2;
}

DateTime DecodedDeviceClock(std::uint8_t year_offset, std::uint32_t seconds_left,
                            year_month_day host_today) {
  const sys_days new_year = year{2000 + year_offset} / January / 1;
  const std::uint32_t elapsed = kDeviceYearSeconds - seconds_left;  // wraps on purpose
  DateTime clock = ToDateTime(new_year) + static_cast<double>(elapsed) / kSecondsPerDay;
  if (DeviceDayAhead(host_today)) clock -= 1.0;
  return clock;
}

}  // namespace toran::exchange
