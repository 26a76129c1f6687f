// The summary's colours: the host's 0x00BBGGRR value beside #RRGGBB and a name, so that the
// host's blue 0xFF0000 is not read as red; and every word a key=value, with no space inside,
// so that a script splitting the line on spaces gets each of them whole.
#include "host/host_colour.h"

#include <gtest/gtest.h>

namespace {

using namespace toran::host;

TEST(HostColour, WritesTheHostValueItsRgbAndItsNameAsThreeWords) {
  struct Row {
    const char* name;
    std::uint32_t colour;
    const char* words;
  } rows[] = {
      {"blue, which #FF0000 would be red", 0xFF0000,
       "mode_color=0xFF0000 mode_rgb=#0000FF mode_colour=blue"},
      {"cyan", 0xFFFF00, "mode_color=0xFFFF00 mode_rgb=#00FFFF mode_colour=cyan"},
      {"green", 0x00FF00, "mode_color=0x00FF00 mode_rgb=#00FF00 mode_colour=green"},
      {"yellow of the outputs", 0x00FFFF,
       "mode_color=0x00FFFF mode_rgb=#FFFF00 mode_colour=yellow"},
      {"black before any reply", 0x000000,
       "mode_color=0x000000 mode_rgb=#000000 mode_colour=black"},
      {"no name for another colour", 0x123456,
       "mode_color=0x123456 mode_rgb=#563412 mode_colour=-"},
      {"a high byte is shown, not dropped, and names nothing", 0x01FF0000,
       "mode_color=0x1FF0000 mode_rgb=#0000FF mode_colour=-"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HostColourWords("mode", row.colour), row.words);
  }
  EXPECT_EQ(HostColourWords("output", 0x0000FF),
            "output_color=0x0000FF output_rgb=#FF0000 output_colour=red");
}

}  // namespace
