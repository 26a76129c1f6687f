// Which image stands where on the mimic diagram, from the record alone; and the state labels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "device/catalogue.h"
#include "device/win1251_text.h"
#include "tests/common/host_object.h"
#include "window/label_texts.h"
#include "window/mimic.h"

namespace {

using namespace toran::window;

// Guards against rounding before comparing, and against the off rule losing to the alarm.
TEST(Mimic, InstrumentRule) {
  struct Row {
    const char* name;
    double setting, value;
    std::uint8_t alarm;
    int image;
  };
  // Off is decided first, by a setting of 2 or a value of -1, and hides an alarm. After that a
  // value above 0 means present, and any alarm byte other than 0 picks the alarm image of the
  // pair. So 1.9999 must not round up to 2, and -0.5 is absent, not off.
  const Row rows[] = {
      {"off: setting 2", 2.0, 1.0, 1, kInstrumentOff},
      {"off: setting 2, absent", 2.0, 0.0, 0, kInstrumentOff},
      {"no value", 0.0, -1.0, 1, kInstrumentOff},
      {"normal, absent", 0.0, 0.0, 0, kInstrumentAbsent},
      {"normal, present", 0.0, 1.0, 0, kInstrumentPresent},
      {"alarm, absent", 1.0, 0.0, 1, kInstrumentAlarmAbsent},
      {"inverse, present, alarm", 1.0, 1.0, 1, kInstrumentAlarmPresent},
      {"setting 0.5 is not off", 0.5, 1.0, 0, kInstrumentPresent},
      {"setting 1.9999 is not off", 1.9999, 0.0, 0, kInstrumentAbsent},
      {"value 0.5 is present", 0.0, 0.5, 0, kInstrumentPresent},
      {"value -0.5 is absent", 0.0, -0.5, 0, kInstrumentAbsent},
      {"alarm byte 7 counts", 0.0, 0.0, 7, kInstrumentAlarmAbsent},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(InstrumentImageOf(row.setting, row.value, row.alarm), row.image);
  }
}

TEST(Mimic, SwitchRule) {
  // Closed means above 0, so "no value" (-1) is drawn open like 0. NaN is open too, because every
  // ordering comparison with it is false; a test written as "not (value <= 0)" would draw it
  // closed.
  EXPECT_EQ(SwitchImageOf(1.0), kClosedContactor);
  EXPECT_EQ(SwitchImageOf(0.5), kClosedContactor);
  EXPECT_EQ(SwitchImageOf(0.0), kOpenContactor);
  EXPECT_EQ(SwitchImageOf(-1.0), kOpenContactor);
  EXPECT_EQ(SwitchImageOf(std::nan("")), kOpenContactor);
}

// Guards against a wrong place, a wrong list, a missing check or output 1's open switch drawn
// at 140 instead of 141.
TEST(Mimic, PlacementsFollowTheRecord) {
  fixture::HostObject host;
  // Gives all the instruments one plain state, normal and absent, so that only those changed below
  // differ in the table. The changes have to follow the loop, or it would overwrite them.
  for (int i = toran::device::piInA; i <= toran::device::piOutC2; ++i) {
    host.SetSetting(i, 0.0);
    host.SetValue(i, 0.0);
    host.SetAlarm(i, 0);
  }
  host.SetValue(toran::device::piOut1, 0.0);
  host.SetValue(toran::device::piOut2, 1.0);
  host.SetValue(toran::device::piOut3, 0.0);
  host.SetSetting(toran::device::piMidA, 2.0);  // off
  host.SetValue(toran::device::piOutB2, -1.0);  // no value
  host.SetValue(toran::device::piOutC2, 1.0);   // present
  host.SetAlarm(toran::device::piInC, 1);       // alarm, absent
  // Taken after the last setter, so that any changed field can only come from MimicPlacements.
  const auto before = host.Take();
  const auto placements = MimicPlacements(*host.get());
  EXPECT_TRUE(host.ChangedFields(before).empty());

  struct Row {
    const char* name;
    ImageListId list;
    int index, x, y;
  };
  using L = ImageListId;
  // Rows are compared by position, so the order is part of the rule: three switches, then twelve
  // instruments. Phases lie 60 apart and the second instrument of an output pair 30 lower, which
  // puts piOutB2 at 5 + 60 + 30 = 95.
  const Row expected[15] = {
      {"output 1 open", L::Switches, kOpenContactor, 141, 4},
      {"output 2 closed", L::Switches, kClosedContactor, 140, 64},
      {"output 3 open", L::Switches, kOpenContactor, 140, 124},
      {"piInA", L::Instruments, kInstrumentAbsent, 30, 5},
      {"piInB", L::Instruments, kInstrumentAbsent, 30, 65},
      {"piInC alarm", L::Instruments, kInstrumentAlarmAbsent, 30, 125},
      {"piMidA off", L::Instruments, kInstrumentOff, 180, 5},
      {"piMidB", L::Instruments, kInstrumentAbsent, 180, 65},
      {"piMidC", L::Instruments, kInstrumentAbsent, 180, 125},
      {"piOutA1", L::Instruments, kInstrumentAbsent, 255, 5},
      {"piOutA2", L::Instruments, kInstrumentAbsent, 255, 35},
      {"piOutB1", L::Instruments, kInstrumentAbsent, 255, 65},
      {"piOutB2 no value", L::Instruments, kInstrumentOff, 255, 95},
      {"piOutC1", L::Instruments, kInstrumentAbsent, 255, 125},
      {"piOutC2 present", L::Instruments, kInstrumentPresent, 255, 155},
  };
  for (int k = 0; k < 15; ++k) {
    SCOPED_TRACE(expected[k].name);
    EXPECT_EQ(placements[k].list, expected[k].list);
    EXPECT_EQ(placements[k].index, expected[k].index);
    EXPECT_EQ(placements[k].x, expected[k].x);
    EXPECT_EQ(placements[k].y, expected[k].y);
  }

  // Only output 1 changes, so the move of its x from 141 to 140 comes from the switch's state
  // alone.
  host.SetValue(toran::device::piOut1, 1.0);
  EXPECT_EQ(MimicPlacements(*host.get())[0].x, 140);  // the closed one stands at 140
}

// Guards against the two break characters swapped or a missing blank before the date.
TEST(LabelTexts, HeadingThenLineFeedThenCarriageReturn) {
  // The expected captions are turned from UTF-8 into Windows-1251, and the state texts passed in
  // below are in that code page too, so the comparison is byte for byte.
  static constexpr auto kClock =
      toran::device::win1251(u8"Время на объекте:\n\r12:34:56 22.12.2026 г.");
  static constexpr auto kFault = toran::device::win1251(u8"Ошибки:\n\rНет связи!");
  static constexpr auto kMode = toran::device::win1251(u8"Состояние:\n\rДиспетчерское управл.");
  static constexpr auto kNoLink = toran::device::win1251(u8"Нет связи!");
  static constexpr auto kDispatcher = toran::device::win1251(u8"Диспетчерское управл.");
  EXPECT_EQ(ClockCaption("12:34:56", "22.12.2026"), kClock.view());
  EXPECT_EQ(FaultCaption(kNoLink), kFault.view());
  EXPECT_EQ(ModeCaption(kDispatcher), kMode.view());
  // Both breaks have to be there even with no time and date. If both were missing the check would
  // still fail, as npos + 1 wraps round to 0 and does not equal npos.
  const std::string clock = ClockCaption("", "");
  EXPECT_EQ(clock.find('\n') + 1, clock.find('\r'));
}

}  // namespace
