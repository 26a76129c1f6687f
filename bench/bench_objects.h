#pragma once
// The host objects and the reply that the benchmarks use, alike natively and under Wine.
#include <array>
#include <cstdint>
#include <string_view>

#include "device/catalogue.h"
#include "device/win1251_text.h"
#include "tests/common/host_object.h"

namespace bench {

inline constexpr double kSecond = 1.0 / 86400.0;

// An object as most of a host's objects are most of the time: autonomous control commanded
// and reported, no schedule file, no external command, no request outstanding, the last
// exchange 30 seconds ago and a poll period of one hour: ConvertToOut finds nothing due.
inline void SetUpQuietObject(fixture::HostObject& o, double now, int number) {
  static constexpr auto kName = toran::device::win1251(u8"Шкаф освещения, ул. Садовая");
  o.SetName(kName.view());
  o.SetScheduleFile("");
  o.SetNumber(static_cast<std::int16_t>(number));
  o.SetAddress("1234567");
  o.SetModeColor(0);
  o.SetOutputColor(0);
  o.SetExchangeEnabled(255);
  o.SetLastExchange(now - 30 * kSecond);
  o.SetPollPeriod(3600 * kSecond);
  for (int i = 0; i < toran::device::kParamCount; ++i) {
    o.SetValue(i, 0.0);
    o.SetSetting(i, 0.0);
    o.SetAlarm(i, 0);
  }
  static constexpr auto kCaption = toran::device::win1251(u8"Контроль выхода A1");
  o.SetCaption(toran::device::piOutA1, kCaption.view());
  o.SetValue(toran::device::piOutA1, 1.0);
  o.SetSetting(toran::device::piLinkFailures, 3.0);
  o.SetExtCommand(-1.0);
}

// A reply in autonomous mode: clock of 15 June 2025 12:00 (166 days and 12 hours gone in the
// device year), output 1 on, no fault, the phase A checks present, the tamper contact clear, no
// repoll.
inline constexpr std::array<std::uint8_t, 20> kReply = {0x01, 0x02, 0x03, 0x04, 0x05, 0x22, 0x40,
                                                        0x03, 0x07, 0x01, 25,   0x80, 0x00, 0x00,
                                                        0x0F, 0x00, 0x00, 0x00, 0x00, 0x00};

}  // namespace bench
