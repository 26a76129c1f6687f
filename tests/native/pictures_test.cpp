// The control window's pictures as the generator draws them: sizes, ground, the lines and dots
// of the background where the switches and instruments join them, and the file encodings.
#include <gtest/gtest.h>

#include <cstring>

#include "window/mimic.h"
#include "window/pictures/mimic_pictures.h"
#include "window/pictures/picture_files.h"

namespace {

using namespace toran::window::pictures;

constexpr Colour kBlackPixel = 0x000000;

TEST(Pictures, SizesAndLavenderGround) {
  struct Row {
    const char* name;
    Picture picture;
    int width, height;
  };
  const Row rows[] = {
      {"background", MimicBackground(), 320, 220},
      {"switch strip", SwitchStrip(), 256, 32},
      {"instrument strip", InstrumentStrip(), 100, 24},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.picture.width, row.width);
    EXPECT_EQ(row.picture.height, row.height);
    EXPECT_EQ(row.picture.At(0, 0), kLavender);
    for (std::uint8_t a : row.picture.alpha) ASSERT_EQ(a, 255) << "opaque everywhere";
  }
  for (int i = 0; i < 8; ++i) {
    const Picture glyph = SwitchImage(i);
    EXPECT_EQ(glyph.width, 32);
    EXPECT_EQ(glyph.height, 32);
    EXPECT_EQ(glyph.At(31, 0), kLavender) << i;  // the top-right corner is ground in every one
  }
  for (int i = 0; i < 5; ++i) {
    const Picture instrument = InstrumentImage(i);
    EXPECT_EQ(instrument.width, 20);
    EXPECT_EQ(instrument.height, 24);
    EXPECT_EQ(instrument.At(0, 23), kLavender) << i;
  }
}

// Guards against lines a row off, a closed gap, or a branch that misses its output point.
TEST(Pictures, BackgroundLinesDotsAndGaps) {
  const Picture bg = MimicBackground();
  struct Row {
    const char* name;
    int x, y;
    Colour expected;
  };
  const Row rows[] = {
      {"A line row 29", 60, 29, kBlackPixel},
      {"A line row 30", 60, 30, kBlackPixel},
      {"above A line", 60, 28, kLavender},
      {"below A line", 60, 31, kLavender},
      {"A line ends at 138", 138, 29, kBlackPixel},
      {"gap starts at 139", 139, 29, kLavender},
      {"gap middle", 150, 30, kLavender},
      {"gap ends at 166", 166, 30, kLavender},
      {"A line again at 167", 167, 29, kBlackPixel},
      {"A line to 311", 300, 30, kBlackPixel},
      {"B line row 89", 100, 89, kBlackPixel},
      {"B line row 90", 100, 90, kBlackPixel},
      {"B gap", 150, 89, kLavender},
      {"C line row 149", 100, 149, kBlackPixel},
      {"C line row 150", 100, 150, kBlackPixel},
      {"C gap", 150, 150, kLavender},
      {"neutral without gap", 150, 210, kBlackPixel},
      {"neutral row 211", 150, 211, kBlackPixel},
      {"A branch down", 220, 45, kBlackPixel},
      {"A branch row 60", 270, 60, kBlackPixel},
      {"B branch row 119", 270, 119, kBlackPixel},
      {"C branch row 179", 270, 179, kBlackPixel},
      {"left of the branch", 210, 45, kLavender},
      {"A left dot", 9, 29, kBlackPixel},
      {"A left dot, above the line", 9, 26, kBlackPixel},
      {"A left dot, below the line", 9, 33, kBlackPixel},
      {"A right dot", 308, 26, kBlackPixel},
      {"A branch dot", 308, 64, kBlackPixel},
      {"neutral left dot", 9, 214, kBlackPixel},
      {"clear of the dots", 9, 22, kLavender},
      {"before the line", 2, 30, kLavender},
      {"after the line", 316, 30, kLavender},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(bg.At(row.x, row.y), row.expected);
  }
}

// The letters are drawn in their phase's colour near the places given.
TEST(Pictures, PhaseLettersInTheirColours) {
  const Picture bg = MimicBackground();
  struct Row {
    const char* name;
    int left, top, width, height;
    Colour colour;
  };
  const Row rows[] = {
      {"A red", 3, 7, 14, 16, 0x0000FF},      {"B green", 3, 66, 14, 16, 0x00FF00},
      {"C yellow", 3, 126, 14, 16, 0x00FFFF}, {"N blue", 2, 186, 14, 16, 0xFF0000},
      {"A1 red", 293, 10, 20, 13, 0x0000FF},  {"C2 yellow", 294, 160, 20, 13, 0x00FFFF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int found = 0;
    for (int y = row.top; y < row.top + row.height; ++y)
      for (int x = row.left; x < row.left + row.width; ++x) found += bg.At(x, y) == row.colour;
    EXPECT_GT(found, 8);
  }
}

// Guards against blades that would not meet the line: the lead in and the fixed contact's lead
// out lie on rows 25 and 26 of images 6 and 7, up to the edges, so that drawn at y = 4 they
// join a line at rows 29 and 30.
TEST(Pictures, ContactorsMeetTheLinesAtRows25And26) {
  for (int index : {toran::window::kOpenContactor, toran::window::kClosedContactor}) {
    SCOPED_TRACE(index);
    const Picture glyph = SwitchImage(index);
    for (int x : {0, 1, 29, 30, 31}) {
      EXPECT_EQ(glyph.At(x, 25), kBlackPixel) << x;
      EXPECT_EQ(glyph.At(x, 26), kBlackPixel) << x;
      EXPECT_EQ(glyph.At(x, 24), kLavender) << x;
      EXPECT_EQ(glyph.At(x, 27), kLavender) << x;
    }
  }
  // open and closed differ where the blade rises: the open blade passes high above the contact
  const Picture open = SwitchImage(toran::window::kOpenContactor);
  const Picture closed = SwitchImage(toran::window::kClosedContactor);
  EXPECT_EQ(open.At(19, 12), kBlackPixel);
  EXPECT_EQ(closed.At(19, 12), kLavender);
  EXPECT_EQ(closed.At(19, 22), kBlackPixel);
  EXPECT_EQ(open.At(19, 22), kLavender);
}

// Guards against instruments in the wrong colour or with a pointer where none belongs.
TEST(Pictures, InstrumentFacesAndPointers) {
  struct Row {
    const char* name;
    int index;
    Colour face;
    bool left, right;  // the pointer's side
  };
  const Row rows[] = {
      {"off: white, no pointer", 0, kInstrumentWhite, false, false},
      {"blue, left", 1, kInstrumentBlue, true, false},
      {"blue, right", 2, kInstrumentBlue, false, true},
      {"red, left", 3, kInstrumentRed, true, false},
      {"red, right", 4, kInstrumentRed, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Picture p = InstrumentImage(row.index);
    EXPECT_EQ(p.At(10, 15), row.face);  // lower half of the dial
    EXPECT_EQ(p.At(7, 6) == kBlackPixel, row.left);
    EXPECT_EQ(p.At(12, 6) == kBlackPixel, row.right);
    EXPECT_EQ(p.At(9, 22), row.face);  // the stem, in the circle's colour, reaches the bottom
    EXPECT_EQ(p.At(10, 23), row.face);
    EXPECT_EQ(p.At(8, 23), kLavender);  // and is 2 pixels wide
    EXPECT_EQ(p.At(11, 23), kLavender);
  }
}

TEST(Pictures, IconOnATransparentGround) {
  const Picture icon = PalmTreeIcon();
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  EXPECT_EQ(icon.AlphaAt(0, 0), 0);
  EXPECT_EQ(icon.AlphaAt(31, 20), 0);
  int opaque = 0;
  for (std::uint8_t a : icon.alpha) opaque += a == 255;
  EXPECT_GT(opaque, 150);
  EXPECT_LT(opaque, 700);
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Guards against rows not padded to 4 bytes, top-down rows, or red and blue swapped.
TEST(PictureFiles, BmpAndIcoHeaders) {
  Picture p = MakePicture(5, 2, kLavender);
  p.colour[0] = 0x0000FF;  // top-left red
  const auto bmp = BmpFile(p);
  ASSERT_EQ(bmp.size(), 54u + 16u * 2u);  // rows of 15 bytes padded to 16
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(Le32(bmp, 2), bmp.size());
  EXPECT_EQ(Le32(bmp, 10), 54u);
  EXPECT_EQ(Le32(bmp, 18), 5u);
  EXPECT_EQ(Le32(bmp, 22), 2u);
  // the top row comes last: its first pixel is blue 0, green 0, red 255
  EXPECT_EQ(bmp[54 + 16], 0x00);
  EXPECT_EQ(bmp[54 + 16 + 2], 0xFF);
  EXPECT_EQ(bmp[54], 0xDC);  // bottom-left lavender: blue first

  const auto ico = IcoFile(PalmTreeIcon());
  ASSERT_EQ(ico.size(), 6u + 16u + 40u + 32u * 32u * 4u + 32u * 4u);
  EXPECT_EQ(ico[2], 1);  // an icon
  EXPECT_EQ(ico[6], 32);
  EXPECT_EQ(Le32(ico, 18), 22u);
  EXPECT_EQ(Le32(ico, 22 + 8), 64u);  // colour rows and mask rows
  EXPECT_EQ(ico.back() & 0x01, 1);    // the top-right corner is see-through in the mask
}

}  // namespace
