// The map tile's rules through a canvas that records what is drawn: which lines in which
// colours, the status square's fill, the number's ink and the output bars.
#include "presentation/map_tile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/catalogue.h"
#include "tests/common/expected_texts.h"
#include "tests/common/host_object.h"

namespace {

using toran::presentation::Colour;
using toran::presentation::TileFont;
using toran::presentation::TileRect;
namespace tile = toran::presentation::tile;

// The two heights differ so that a wrong font shows in the positions: the Lines test expects a
// step of kLineHeight - 1 = 12, and a step taken from the number's height would give 7.
constexpr int kLineHeight = 13, kNumberHeight = 8;

struct DrawnText {
  int x, y;
  std::string text;
  TileFont font;
  Colour ink, box;
};
struct DrawnRect {
  TileRect rect;
  Colour frame, fill;
};

// Keeps every call in the order it came, because the checks go by position: the first rectangle is
// taken for the status square and the first line of text for the name.
class RecordingCanvas final : public toran::presentation::TileCanvas {
 public:
  std::vector<DrawnText> texts;
  std::vector<DrawnRect> rects;

  int TextHeight(TileFont font, std::string_view) override {
    return font == TileFont::Line ? kLineHeight : kNumberHeight;
  }
  void Text(int x, int y, std::string_view text, TileFont font, Colour ink, Colour box) override {
    // The text is copied into a string, since a view may no longer be valid when the test reads it
    // after drawing.
    texts.push_back({x, y, std::string(text), font, ink, box});
  }
  void Rectangle(const TileRect& rect, Colour frame, Colour fill) override {
    rects.push_back({rect, frame, fill});
  }

  std::vector<DrawnText> Lines() const {
    std::vector<DrawnText> lines;
    for (const auto& t : texts)
      if (t.font == TileFont::Line) lines.push_back(t);
    return lines;
  }
  // Gives the first text in the number's font. With none drawn it throws, so the test fails with a
  // reason instead of reading an element that is not there.
  const DrawnText& Number() const {
    for (const auto& t : texts)
      if (t.font == TileFont::Number) return t;
    throw std::runtime_error("no number drawn");
  }
  // Holds only while the square is drawn before any other rectangle; at() throws if nothing was
  // drawn.
  const DrawnRect& Square() const { return rects.at(0); }
  // Which of the three bars are lit, as "101".
  std::string Bars() const {
    // A bar counts as lit only when its rectangle matches exactly and both frame and fill are
    // yellow, so one that is shifted or in another colour stays '0'. The black field {1, 12, 18,
    // 18} equals none of the three.
    std::string lit = "000";
    const TileRect bars[] = {{1, 12, 6, 18}, {7, 12, 12, 18}, {13, 12, 18, 18}};
    for (const auto& r : rects)
      for (int k = 0; k < 3; ++k)
        if (r.rect == bars[k] && r.fill == tile::kYellow && r.frame == tile::kYellow) lit[k] = '1';
    return lit;
  }
};

class MapTile : public ::testing::Test {
 protected:
  fixture::HostObject host;
  RecordingCanvas canvas;

  // Sets the quiet state the tables start from: no alarm, no fault, mode 0. The loops call it
  // again for each row and clear the canvas themselves, as it does not touch the canvas.
  void SetUp() override {
    host.SetName("Cabinet");
    host.SetNumber(12);
    for (int i = 0; i < fixture::kParams; ++i) {
      host.SetValue(i, 0.0);
      host.SetAlarm(i, 0);
    }
    // Has to come after the loop, which would set the commanded mode back to 0; the rows of the
    // StatusColour test use -1 where no mode is commanded.
    host.SetValue(toran::device::piSetMode, -1.0);
  }
  // Compares the record before and after drawing, so every test that draws also checks that the
  // tile leaves the object alone. An empty ground means a tile outside the map.
  void Draw(bool flag, std::optional<Colour> ground = 0xFFFFFF) {
    const auto before = host.Take();
    toran::presentation::DrawTile(*host.get(), flag, ground, canvas);
    EXPECT_TRUE(host.ChangedFields(before).empty()) << "the tile writes nothing";
  }
};

TEST_F(MapTile, Geometry) {
  // The width is held between 0 and 200: 150 stays 150, 500 becomes 200 and -5 becomes 0.
  EXPECT_EQ(toran::presentation::TileWidth(150), 150);
  EXPECT_EQ(toran::presentation::TileWidth(200), 200);
  EXPECT_EQ(toran::presentation::TileWidth(500), 200);
  EXPECT_EQ(toran::presentation::TileWidth(0), 0);
  EXPECT_EQ(toran::presentation::TileWidth(-5), 0);
  Draw(false);
  // Stops the test here if there are fewer than two rectangles, as rects[1] is read below without
  // a bounds check.
  ASSERT_GE(canvas.rects.size(), 2u);
  EXPECT_EQ(canvas.Square().rect, (TileRect{0, 0, 19, 19}));
  EXPECT_EQ(canvas.Square().frame, tile::kNearWhite);
  EXPECT_EQ(canvas.rects[1].rect, (TileRect{1, 12, 18, 18}));
  EXPECT_EQ(canvas.rects[1].fill, tile::kBlack);
  EXPECT_EQ(canvas.Number().x, 1);
  EXPECT_EQ(canvas.Number().y, 1);
}

TEST_F(MapTile, Lines) {
  struct Case {
    const char* name;
    double fault;
    bool tamper;
    std::vector<int> check_alarms;
    std::vector<std::string> lines;
  };
  // A fault gets a line only above 0, and the value is not rounded: 0.5 cut to 0 would lose its
  // line, and rounded to 1 would read as kNoLink. The order is fixed as name, fault, tamper,
  // check, and several check alarms share one line.
  const Case cases[] = {
      {"name alone", 0.0, false, {}, {"Cabinet"}},
      {"fault -1 has no line", -1.0, false, {}, {"Cabinet"}},
      {"fault 0.5 has a line", 0.5, false, {}, {"Cabinet", expected::kUnknownError}},
      {"fault 1", 1.0, false, {}, {"Cabinet", expected::kNoLink}},
      {"tamper moves up without a fault", 0.0, true, {}, {"Cabinet", expected::kTamperLine}},
      {"every line",
       2.0,
       true,
       {toran::device::piInA},
       {"Cabinet", expected::kPlanError, expected::kTamperLine, expected::kCheckConflictLine}},
      {"several checks, one line",
       0.0,
       false,
       {toran::device::piMidB, toran::device::piOutA1, toran::device::piOutC2},
       {"Cabinet", expected::kCheckConflictLine}},
      {"last check",
       0.0,
       false,
       {toran::device::piOutC2},
       {"Cabinet", expected::kCheckConflictLine}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework runs SetUp once for the whole test, not for each row. Without this call the
    // tamper alarm of "every line" would add a line to the row after it.
    SetUp();
    canvas = {};
    host.SetValue(toran::device::piFault, c.fault);
    host.SetAlarm(toran::device::piTamper, c.tamper ? 1 : 0);
    for (int check : c.check_alarms) host.SetAlarm(check, 1);
    Draw(false);
    const auto lines = canvas.Lines();
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(lines[k].text, c.lines[k]);
      EXPECT_EQ(lines[k].x, 21);
      // Lines stand at -2, 10, 22 and 34. The place counts drawn lines only, so tamper without a
      // fault moves up to 10 and leaves no gap.
      EXPECT_EQ(lines[k].y, -2 + static_cast<int>(k) * (kLineHeight - 1));
    }
  }
}

TEST_F(MapTile, AlarmsColourTheLinesOrTheSquare) {
  struct Case {
    const char* name;
    bool flag;
    double fault;
    bool tamper, check;
    Colour alarm_ink, square;
  };
  // on a white ground: the name is black; the mode is 0, so the status colour is green
  const Case cases[] = {
      {"tamper, flag 0: red line, square of the status", false, 0.0, true, false, tile::kRed,
       tile::kGreen},
      {"tamper, flag 1: line like the name, red square", true, 0.0, true, false, tile::kBlack,
       tile::kRed},
      {"check, flag 1: red square", true, 0.0, false, true, tile::kBlack, tile::kRed},
      {"fault alone, flag 1: no red square", true, 3.0, false, false, tile::kBlack, tile::kGreen},
      {"fault alone, flag 0: red line, no red square", false, 3.0, false, false, tile::kRed,
       tile::kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    canvas = {};
    host.SetValue(toran::device::piFault, c.fault);
    host.SetAlarm(toran::device::piTamper, c.tamper ? 1 : 0);
    host.SetAlarm(toran::device::piOutB1, c.check ? 1 : 0);
    Draw(c.flag);
    const auto lines = canvas.Lines();
    // Each row raises exactly one condition, so lines[1] is the line of that condition.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].ink, tile::kBlack);
    EXPECT_EQ(lines[1].ink, c.alarm_ink);
    for (const auto& line : lines) EXPECT_EQ(line.box, tile::kWhite);
    EXPECT_EQ(canvas.Square().fill, c.square);
  }
}

TEST_F(MapTile, StatusColour) {
  struct Case {
    const char* name;
    double reported, commanded;
    Colour status;
  };
  // A commanded 3 is looked at first and gives grey whatever is reported, even -1. A reported 3
  // without that command is white, as are values that match no mode, such as 0.5 and 7.
  const Case cases[] = {
      {"no value", -1.0, -1.0, tile::kNearWhite},
      {"autonomous", 0.0, -1.0, tile::kGreen},
      {"coordinated", 1.0, 0.0, tile::kBlue},
      {"dispatcher", 2.0, 2.0, tile::kCyan},
      {"reported independent, commanded dispatcher: transparent", 3.0, 2.0, tile::kWhite},
      {"commanded independent wins over coordinated", 1.0, 3.0, tile::kGrey},
      {"commanded independent, no value", -1.0, 3.0, tile::kGrey},
      {"mode 0.5", 0.5, 1.0, tile::kWhite},
      {"mode 7", 7.0, -1.0, tile::kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toran::presentation::StatusColour(c.reported, c.commanded), c.status);
    SetUp();
    canvas = {};
    host.SetValue(toran::device::piMode, c.reported);
    host.SetValue(toran::device::piSetMode, c.commanded);
    // The flag is set, but SetUp has cleared the alarms, so no red square covers the status
    // colour.
    Draw(true);
    EXPECT_EQ(canvas.Square().fill, c.status);
    EXPECT_EQ(canvas.Square().frame, tile::kNearWhite);
  }
}

TEST_F(MapTile, TextInkFollowsBrightness) {
  struct Case {
    const char* name;
    std::optional<Colour> ground;
    int brightness;
    Colour ink, box;
  };
  // Brightness is the whole-number mean of the three low bytes, and black ink starts at 128:
  // 0x007EFF gives (255 + 126 + 0) / 3 = 127, so white. The box keeps the ground's value whole,
  // with its high byte.
  const Case cases[] = {
      {"128 is bright", 0x808080, 128, tile::kBlack, 0x808080},
      {"127 is dark", 0x7F7F7F, 127, tile::kWhite, 0x7F7F7F},
      {"mixed 127", 0x0000FF + 0x007E00 + 0x000000, 127, tile::kWhite, 0x007EFF},
      {"mixed 128: (255 + 129) / 3", 0x0081FF, 128, tile::kBlack, 0x0081FF},
      {"high byte ignored", 0xFF000000, 0, tile::kWhite, 0xFF000000},
      {"outside the map: brightness 0, black box", std::nullopt, 0, tile::kWhite, tile::kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toran::presentation::Brightness(c.ground), c.brightness);
    SetUp();
    canvas = {};
    Draw(true, c.ground);
    ASSERT_EQ(canvas.Lines().size(), 1u);
    EXPECT_EQ(canvas.Lines()[0].ink, c.ink);
    EXPECT_EQ(canvas.Lines()[0].box, c.box);
  }
}

TEST_F(MapTile, NumberInkFollowsTheSquare) {
  struct Case {
    const char* name;
    double reported, commanded;
    bool alarm;
    Colour ink;
  };
  // The ink follows the square's own fill by the same limit of 128. The ground is white in every
  // row, so a number that followed the ground would be black throughout. The figure in a name is
  // the brightness: red is 255 / 3 = 85.
  const Case cases[] = {
      {"cyan 170", 2.0, -1.0, false, tile::kBlack}, {"grey 128", 0.0, 3.0, false, tile::kBlack},
      {"green 64", 0.0, -1.0, false, tile::kWhite}, {"blue 85", 1.0, -1.0, false, tile::kWhite},
      {"red 85", 2.0, -1.0, true, tile::kWhite},    {"white", 3.0, -1.0, false, tile::kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    canvas = {};
    host.SetValue(toran::device::piMode, c.reported);
    host.SetValue(toran::device::piSetMode, c.commanded);
    // With the flag set this alarm turns the square from the cyan of mode 2 to red, and the ink
    // from black to white.
    host.SetAlarm(toran::device::piTamper, c.alarm ? 1 : 0);
    Draw(true);
    EXPECT_EQ(canvas.Number().ink, c.ink);
    EXPECT_EQ(canvas.Number().box, canvas.Square().fill);
  }
}

TEST_F(MapTile, NumberIsSigned) {
  // Covers both ends of the 16-bit range; read as unsigned, -1 would be drawn as 65535.
  for (const auto& [number, text] : {std::pair<std::int16_t, const char*>{12, "12"},
                                     {-1, "-1"},
                                     {0, "0"},
                                     {-32768, "-32768"},
                                     {32767, "32767"}}) {
    SCOPED_TRACE(text);
    canvas = {};
    host.SetNumber(number);
    Draw(false);
    EXPECT_EQ(canvas.Number().text, text);
  }
}

TEST_F(MapTile, OutputBars) {
  struct Case {
    const char* name;
    double out1, out2, out3;
    const char* lit;
  };
  // A bar is lit by a value above 0. A test for "not 0" would wrongly light -1, and a cut to a
  // whole number would leave 0.5 dark.
  const Case cases[] = {
      {"none", 0.0, 0.0, 0.0, "000"},        {"all", 1.0, 1.0, 1.0, "111"},
      {"middle 0.5", 0.0, 0.5, 0.0, "010"},  {"middle -1 stays black", 1.0, -1.0, 1.0, "101"},
      {"first only", 1.0, 0.0, -1.0, "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the canvas is enough here, since each row sets all three outputs again.
    canvas = {};
    host.SetValue(toran::device::piOut1, c.out1);
    host.SetValue(toran::device::piOut2, c.out2);
    host.SetValue(toran::device::piOut3, c.out3);
    Draw(false);
    EXPECT_EQ(canvas.Bars(), c.lit);
  }
}

}  // namespace
