// The summary's colours: the host's 0x00BBGGRR value beside #RRGGBB and a name, so that the
// host's blue 0xFF0000 is not read as red.
#include "host/host_colour.h"

#include <gtest/gtest.h>

namespace {

using namespace toran::host;

TEST(HostColour, WritesTheHostValueWithItsRgbAndName) {
  struct Row {
    const char* name;
    std::uint32_t colour;
    const char* text;
  } rows[] = {
      {"blue, which #FF0000 would be red", 0xFF0000, "0xFF0000 (host 0x00BBGGRR; #0000FF blue)"},
      {"cyan", 0xFFFF00, "0xFFFF00 (host 0x00BBGGRR; #00FFFF cyan)"},
      {"green", 0x00FF00, "0x00FF00 (host 0x00BBGGRR; #00FF00 green)"},
      {"yellow of the outputs", 0x00FFFF, "0x00FFFF (host 0x00BBGGRR; #FFFF00 yellow)"},
      {"black before any reply", 0x000000, "0x000000 (host 0x00BBGGRR; #000000 black)"},
      {"no name for another colour", 0x123456, "0x123456 (host 0x00BBGGRR; #563412)"},
      {"a high byte is shown, not dropped", 0x01FF0000, "0x1FF0000 (host 0x00BBGGRR; #0000FF)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HostColourText(row.colour), row.text);
  }
}

}  // namespace
