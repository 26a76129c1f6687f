// The plug-in's view of the host's records against a host laid out by byte offsets:
// a wrong offset or a missing packing reads or writes the wrong bytes.
// Packed fields are read by value (double{...}): binding a reference to one is misaligned.
#include "host_interface/host_records.h"

#include <gtest/gtest.h>

#include "tests/common/host_object.h"

namespace {

using fixture::HostObject;

TEST(HostRecords, ReadsTheFieldsTheHostWrote) {
  HostObject host;
  host.SetName("Cab 7");
  host.SetScheduleFile("C:\\plan.bin");
  host.SetNumber(-1);
  host.SetValue(23, 1.0);    // piTamper
  host.SetSetting(18, 3.0);  // piLinkFailures
  host.SetAlarm(12, 1);
  host.SetLastExchange(45000.5);
  host.SetPollPeriod(1.0 / 1440);
  host.SetExtCommand(517.0);

  const toran::TObjectRec& object = *host.get();
  EXPECT_EQ(toran::ReadShortString(object.Name), "Cab 7");
  EXPECT_EQ(toran::ReadShortString(object.ScheduleFile), "C:\\plan.bin");
  EXPECT_EQ(std::int16_t{object.Number}, -1);
  EXPECT_EQ(double{toran::Param(object, 23).Value}, 1.0);
  EXPECT_EQ(double{toran::Param(object, 18).Setting}, 3.0);
  EXPECT_EQ(toran::Param(object, 12).Alarm, 1);
  EXPECT_EQ(double{toran::Pack0(object).LastExchange}, 45000.5);
  EXPECT_EQ(double{toran::Pack0(object).PollPeriod}, 1.0 / 1440);
  ASSERT_NE(toran::ExternalCommand(object), nullptr);
  EXPECT_EQ(double{toran::ExternalCommand(object)->Value}, 517.0);
}

TEST(HostRecords, WritesOnlyTheNamedBytes) {
  HostObject host;
  const auto before = host.Take();
  toran::TObjectRec& object = *host.get();
  toran::Param(object, 19).Value = 2.0;
  toran::Param(object, 1).Alarm = 1;
  toran::Pack0(object).LastExchange = 0.0;
  object.ModeColor = 0x00FF00;
  object.OutputColor = 0xFFFF;
  object.ExchangeEnabled = 255;
  EXPECT_EQ(host.ChangedFields(before),
            (std::set<std::string>{"piSetMode.Value", "piFault.Alarm", "LastExchange", "ModeColor",
                                   "OutputColor", "ExchangeEnabled"}));
  EXPECT_EQ(host.Value(19), 2.0);
  EXPECT_EQ(host.ModeColor(), 0x00FF00u);
}

TEST(HostRecords, MissingExternalCommand) {
  HostObject no_record, no_pointer;
  no_record.DropExtRecord();
  no_pointer.DropExtPointer();
  EXPECT_EQ(toran::ExternalCommand(*no_record.get()), nullptr);
  EXPECT_EQ(toran::ExternalCommand(*no_pointer.get()), nullptr);
}

// The reader takes the length byte and exactly n characters: never more than 256 bytes, and
// never the guard bytes that follow a short text.
TEST(HostRecords, ShortStringReadsExactlyItsLength) {
  struct Row {
    const char* name;
    std::string text;
  } rows[] = {{"empty", ""}, {"one", "x"}, {"longest", std::string(255, 'q')}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostObject host;
    host.SetName(row.text);
    EXPECT_EQ(toran::ReadShortString(host.get()->Name), row.text);
  }
}

}  // namespace
