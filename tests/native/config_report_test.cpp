// host_simulator --check shows every setting of an object: read back as a configuration, the
// text gives the same object, so no setting can be left out of it or shown wrongly.
#include "host/config_report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace toran::host;
using namespace toran::cabinet;
using namespace toran::exchange;

// The object as read, without the lines it was read from.
ObjectConfig WithoutLines(ObjectConfig o) {
  o.line = o.name_line = o.number_line = o.schedule_line = o.replay_line = o.link_line = 0;
  return o;
}

TEST(ConfigReport, ShowsEverySettingSoThatItReadsBack) {
  struct Row {
    const char* name;
    std::string text;
  } rows[] = {
      {"defaults", "[object]\nname = A\nnumber = 1\naddress =\n"},
      {"every setting",
       "[object]\nname = Парк\nnumber = -7\naddress = 12\nposition = 20 40\nmode = dispatcher\n"
       "outputs = 1 0 1\nschedule = park.bin\npoll = 2.5\nfailure_limit = 4\nchecks = 2\n"
       "check.OutA2 = 1\ntamper = 1\ncommand = 517\ncabinet.fault = 5\ncabinet.tamper = open\n"
       "cabinet.fail_check = OutA1 InC\ncabinet.link = lost_after 3\ncabinet.repoll = 2\n"
       "cabinet.garble = 1\ncabinet.own_outputs = 0 1 0\ncabinet.short = 2 7\n"
       "cabinet.foreign = 1\ncabinet.late = 3\ncabinet.replies_once = 13 00 05; 22\n"},
      {"a lost link and a cycled script",
       "[object]\nname = B\nnumber = 2\naddress = 2\ncabinet.link = lost\n"
       "cabinet.replies = 13 0A\n"},
      {"a serial line and its timing",
       "[object]\nname = C\nnumber = 3\naddress = 3\nlink = serial COM3 19200 7E2\n"
       "reply_timeout = 1500\ngap_limit = 40\n"},
      {"a tcp line", "[object]\nname = D\nnumber = 4\naddress = 4\nlink = tcp 10.0.0.7:4001\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ParsedConfig first = ParseConfig(row.text, "c.conf");
    ASSERT_EQ(first.objects.size(), 1u);
    const ObjectConfig& o = first.objects[0];
    const std::string shown = SettingsText(o, o.schedule);
    const ParsedConfig again = ParseConfig(shown, "shown");
    ASSERT_TRUE(again.errors.empty()) << again.errors[0].Text() << "\n" << shown;
    ASSERT_EQ(again.objects.size(), 1u);
    EXPECT_EQ(WithoutLines(again.objects[0]), WithoutLines(o)) << shown;
  }
}

}  // namespace
