// What the exchange log says the plug-in concluded: the fields that changed between two looks
// at the records, in the host's terms. A field left out, or a date-time shown in the wrong
// form, would hide from an integrator what a reply or a click did.
#include "host/record_changes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "device/catalogue.h"

namespace {

using namespace toran;
using namespace toran::device;
using namespace toran::host;

// An object's records as a host lays them out, every value -1 as before any reply.
struct Records {
  TObjectRec object{};
  TPackRec pack{};
  TParamRec params[24]{};
  Records() {
    object.Packs = &pack;
    pack.Params = params;
    for (TParamRec& p : params) p.Value = -1.0;
  }
};

constexpr double k15June2025 = 45823.0;  // days since 30 December 1899

TEST(RecordChanges, NamesEveryChangedFieldInTheHostsTerms) {
  struct Row {
    const char* name;
    void (*change)(Records&);
    std::string expected;
  } rows[] = {
      {"nothing written", [](Records&) {}, ""},
      {"a value written again unchanged", [](Records& r) { r.params[piMode].Value = -1.0; }, ""},
      {"a NaN written over a NaN",
       [](Records& r) { r.params[piFault].Value = std::numeric_limits<double>::quiet_NaN(); }, ""},
      {"a taken reply",
       [](Records& r) {
         r.params[piTime].Value = k15June2025 + 0.5 + 1.25 / 86400;  // 12:00:01.250
         r.params[piOut1].Value = 1.0;
         r.params[piOut1].Alarm = 1;
         r.params[piLinkFailures].Value = 0.0;
         r.pack.LastExchange = k15June2025 + 0.75;
         r.object.ModeColor = 0xFFFF00;
         r.object.OutputColor = 0xFFFF;
       },
       "piTime -1 -> 15.06.2025 12:00:01.250, piOut1 -1 -> 1, piOut1.Alarm 0 -> 1, "
       "piLinkFailures -1 -> 0, LastExchange 15.06.2025 00:00:00.000 -> 15.06.2025 "
       "18:00:00.000, ModeColor 0x000000 -> 0xFFFF00, OutputColor 0x000000 -> 0x00FFFF"},
      {"a reply asking for a repoll", [](Records& r) { r.pack.LastExchange = 1.0; },
       "LastExchange 15.06.2025 00:00:00.000 -> repoll"},
      {"a dispatcher's click",
       [](Records& r) {
         r.params[piSetMode].Value = 2.0;
         r.params[piSetOut3].Value = 1.0;
         r.pack.LastExchange = 0.0;
         r.object.ExchangeEnabled = 255;
       },
       "piSetMode -1 -> 2, piSetOut3 -1 -> 1, LastExchange 15.06.2025 00:00:00.000 -> at once, "
       "ExchangeEnabled 0 -> 255"},
      {"a date-time no calendar holds",
       [](Records& r) { r.params[piTime].Value = std::numeric_limits<double>::infinity(); },
       "piTime -1 -> inf"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Records r;
    r.params[piFault].Value = std::numeric_limits<double>::quiet_NaN();
    r.pack.LastExchange = k15June2025;
    const RecordSnapshot before = TakeSnapshot(r.object);
    row.change(r);
    EXPECT_EQ(DescribeChanges(before, TakeSnapshot(r.object)), row.expected);
  }
}

TEST(RecordChanges, ShowsDateTimesAsLocalDateAndTime) {
  EXPECT_EQ(DateTimeText(0.0), "30.12.1899 00:00:00.000");
  EXPECT_EQ(DateTimeText(k15June2025 + 0.999), "15.06.2025 23:58:33.600");
  EXPECT_EQ(DateTimeText(-1.0), "29.12.1899 00:00:00.000");
  EXPECT_EQ(DateTimeText(std::nan("")), "nan");
}

}  // namespace
