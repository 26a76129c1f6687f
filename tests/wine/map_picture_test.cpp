// GetPicture through the real DLL on a real bitmap: a 32-bit DIB section selected into a memory
// DC, as the host hands its map over. Pixels are read back from the DIB's memory.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/unique_handle.h"
#include "tests/common/host_object.h"
#include "tests/wine/plugin_library.h"
#include "tests/wine/png_file.h"

namespace {

using Colour = std::uint32_t;  // 0x00BBGGRR
using wine_host::Word;

// Red is the low byte, so 0x0000FF is red and 0xFF0000 blue. Near-white is one step below white in
// each channel: the tile's pure white lets the map show through, so a frame that must be seen
// cannot use it.
constexpr Colour kNearWhite = 0xFEFEFE, kGreen = 0x00C000, kBlue = 0xFF0000, kCyan = 0xFFFF00,
                 kGrey = 0x808080, kRed = 0x0000FF, kBlack = 0, kYellow = 0x00FFFF;

// The host's map: a bitmap selected into a memory DC. The host's own bitmaps are DIB sections
// of 32, 24 or 16 (5-5-5) bits or bitmaps compatible with the screen.
enum class MapFormat { Dib32, Dib24, Dib16, Device };

// Owns the DC and the bitmap, which stays selected for the object's whole life. Pixels are read
// and written through GDI, so the same tests work on every format.
class MapBitmap {
 public:
  MapBitmap(int width, int height, MapFormat format = MapFormat::Dib32)
      : width_(width), height_(height) {
    dc_.reset(CreateCompatibleDC(nullptr));
    if (format == MapFormat::Device) {
      // A new memory DC holds a monochrome bitmap, and a bitmap made compatible with it would be
      // monochrome too; the screen's DC gives the colour format.
      const toran::platform::WindowDc screen(nullptr);
      bitmap_.reset(CreateCompatibleBitmap(screen.get(), width, height));
    } else {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = width;
      // A negative height makes the DIB top-down, with row 0 first in memory.
      info.bmiHeader.biHeight = -height;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = format == MapFormat::Dib32   ? 32
                                  : format == MapFormat::Dib24 ? 24
                                                               : 16;
      // With 16 bits a pixel, BI_RGB means 5-5-5.
      info.bmiHeader.biCompression = BI_RGB;
      void* bits = nullptr;
      bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    }
    previous_ = SelectObject(dc_.get(), bitmap_.get());
  }
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back first.
  // The members are then destroyed in reverse order, the bitmap before the DC.
  ~MapBitmap() { SelectObject(dc_.get(), previous_); }

  bool ok() const { return dc_ && bitmap_; }
  HDC dc() const { return dc_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }

  Colour At(int x, int y) const { return GetPixel(dc_.get(), x, y); }
  // SetPixelV stores the nearest colour the bitmap can hold, so on 16 bits At may return another
  // value than was set. Tests therefore take their reference with Pixels after painting.
  void Set(int x, int y, Colour c) { SetPixelV(dc_.get(), x, y, c); }
  template <typename ColourAt>
  void Paint(ColourAt colour_at) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) Set(x, y, colour_at(x, y));
  }
  // Row by row from the top: pixel (x, y) is at y * width + x, so on a map 120 wide (20, 9) is
  // element 1100.
  std::vector<Colour> Pixels() const {
    std::vector<Colour> all;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) all.push_back(At(x, y));
    return all;
  }

 private:
  int width_, height_;
  toran::platform::UniqueDc dc_;
  toran::platform::UniqueBitmap bitmap_;
  HGDIOBJ previous_ = nullptr;
};

// A map that is nowhere white or black, and different from pixel to pixel.
Colour Pattern(int x, int y) {
  // The parts never carry into each other: red runs from 64 to 127, green from 48 to 111, blue
  // from 32 to 63. At (1, 1) the result is 0x223547. The mean of the three stays at or below 100,
  // so the pattern counts as dark ground for the text.
  return 0x203040 + ((x * 7) % 64) + (((y * 5) % 64) << 8) + (((x + y) % 32) << 16);
}

class MapPicture : public ::testing::Test {
 protected:
  wine_host::PluginLibrary dll;
  fixture::HostObject host;

  void SetUp() override {
    ASSERT_TRUE(dll.loaded()) << "toran_01_razid.dll not found";
    Reset();
  }
  // Run before each test, and again by tests that draw several cases on one record, so that no
  // value or alarm carries over from the case before.
  void Reset() {
    host.SetName("ABC");
    host.SetNumber(7);
    for (int i = 0; i < fixture::kParams; ++i) {
      host.SetValue(i, 0.0);
      host.SetAlarm(i, 0);
    }
    // Zero would not do here, as 0 is itself a mode number.
    host.SetValue(19, -1.0);  // no mode commanded
  }
  // Every drawing made through here also checks the call itself: five arguments make 20 bytes
  // removed, the result is -1, and the record compares equal to the copy taken just before.
  void Draw(HDC map, int x, int y, std::int32_t flag = 1) {
    const auto before = host.Take();
    const auto r =
        dll.Call("GetPicture", {Word(host.get()), Word(map), Word(x), Word(y), Word(flag)});
    EXPECT_EQ(r.removed, 20);
    EXPECT_EQ(static_cast<std::int32_t>(r.eax), -1);
    EXPECT_TRUE(host.ChangedFields(before).empty()) << "GetPicture writes no record";
  }
};

TEST_F(MapPicture, NullMapOrObjectDrawsNothing) {
  Draw(nullptr, 0, 0);
  MapBitmap map(60, 60);
  ASSERT_TRUE(map.ok());
  map.Paint(Pattern);
  const std::vector<Colour> before = map.Pixels();
  // Called directly because Draw always passes the fixture's own object. The result and the bytes
  // removed must be the same as for a real drawing.
  const auto r = dll.Call("GetPicture", {Word(nullptr), Word(map.dc()), Word(0), Word(0), Word(1)});
  EXPECT_EQ(r.removed, 20);
  EXPECT_EQ(static_cast<std::int32_t>(r.eax), -1);
  EXPECT_EQ(map.Pixels(), before);
}

TEST_F(MapPicture, StatusSquare) {
  struct Case {
    const char* name;
    double reported, commanded;
    bool tamper, check;
    std::int32_t flag;
    Colour fill;  // kMap: the map shows through
  };
  constexpr Colour kMap = 0x406080;
  // The rows fix the precedence: a reported 3 stays transparent although 2 is commanded, a
  // commanded 3 gives grey over a reported 1, and either alarm gives red when the flag is set.
  // Only the flag's low byte counts, so 0x100 reads as not set.
  const Case cases[] = {
      {"no value: near-white", -1.0, -1.0, false, false, 1, kNearWhite},
      {"autonomous", 0.0, -1.0, false, false, 1, kGreen},
      {"coordinated", 1.0, -1.0, false, false, 1, kBlue},
      {"dispatcher", 2.0, -1.0, false, false, 1, kCyan},
      {"reported independent: transparent", 3.0, 2.0, false, false, 1, kMap},
      {"commanded independent: grey", 1.0, 3.0, false, false, 1, kGrey},
      {"tamper, flag set: red", 0.0, -1.0, true, false, 1, kRed},
      {"check, flag set: red", 2.0, -1.0, false, true, 1, kRed},
      {"tamper, flag 0: status", 0.0, -1.0, true, false, 0, kGreen},
      {"tamper, only the flag's high bytes set: status", 1.0, -1.0, true, false, 0x100, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapBitmap map(120, 60);
    ASSERT_TRUE(map.ok());
    map.Paint([](int, int) { return kMap; });
    Reset();
    host.SetValue(2, c.reported);
    host.SetValue(19, c.commanded);
    host.SetAlarm(23, c.tamper);
    host.SetAlarm(15, c.check);
    Draw(map.dc(), 10, 5, c.flag);
    // Offsets are from the tile's corner at (10, 5). The frame is 19 pixels on a side, so its
    // outer columns and rows are 0 and 18.
    for (const auto& [fx, fy] : {std::pair{0, 0}, {18, 0}, {0, 18}, {18, 18}, {9, 0}, {0, 9}})
      EXPECT_EQ(map.At(10 + fx, 5 + fy), kNearWhite) << "frame at " << fx << "," << fy;
    // Column 17 is the last one inside the frame. Rows 5 and 10 there lie clear of the number at
    // the upper left and of the bars, which begin at row 12.
    EXPECT_EQ(map.At(10 + 17, 5 + 5), c.fill);
    EXPECT_EQ(map.At(10 + 17, 5 + 10), c.fill);
    EXPECT_EQ(map.At(10 + 19, 5 + 5), kMap) << "right of the square";
  }
}

TEST_F(MapPicture, EveryMapFormat) {
  for (const MapFormat format :
       {MapFormat::Dib32, MapFormat::Dib24, MapFormat::Dib16, MapFormat::Device}) {
    SCOPED_TRACE(static_cast<int>(format));
    MapBitmap map(120, 60, format);
    ASSERT_TRUE(map.ok());
    map.Paint(Pattern);
    // Taken after painting, so it holds the colours as this format rounded them.
    const std::vector<Colour> before = map.Pixels();
    Reset();
    host.SetValue(2, 3.0);  // a transparent square inside its near-white frame
    host.SetValue(4, 1.0);
    Draw(map.dc(), 3, 4);
    // 16 bits hold no near-white: the frame comes out as the nearest colour they have
    if (format != MapFormat::Dib16) {
      EXPECT_EQ(map.At(3, 4), kNearWhite);
    }
    // Tile pixel (17, 5) is map pixel (20, 9): inside the transparent square the map must come
    // through unchanged.
    EXPECT_EQ(map.At(3 + 17, 4 + 5), before[(4 + 5) * 120 + 3 + 17]);
    // Only value 4 is set, so the middle bar is lit and the left one is black. Both colours are
    // exact even in 5-5-5.
    EXPECT_EQ(map.At(3 + 9, 4 + 15), kYellow);
    EXPECT_EQ(map.At(3 + 3, 4 + 15), kBlack);
    EXPECT_EQ(map.At(60, 30), before[30 * 120 + 60]);
  }
}

TEST_F(MapPicture, FaultAloneNeverMakesTheSquareRed) {
  MapBitmap map(100, 60);
  ASSERT_TRUE(map.ok());
  map.Paint(Pattern);
  // Value 1 carries the fault. Even with the flag set, the square keeps the blue of reported mode
  // 1; red takes an alarm.
  host.SetValue(1, 1.0);
  host.SetValue(2, 1.0);
  Draw(map.dc(), 0, 0, 1);
  EXPECT_EQ(map.At(17, 5), kBlue);
}

TEST_F(MapPicture, OutputBars) {
  struct Case {
    const char* name;
    double out1, out2, out3;
    Colour bar1, bar2, bar3;
  };
  // The middle output is tried with 0.5 and -1 to show that a lit bar needs neither exactly 1 nor
  // just any nonzero value.
  const Case cases[] = {
      {"middle 0.5 lit", 0.0, 0.5, 0.0, kBlack, kYellow, kBlack},
      {"middle -1 black", 1.0, -1.0, 1.0, kYellow, kBlack, kYellow},
      {"none", 0.0, 0.0, 0.0, kBlack, kBlack, kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapBitmap map(100, 60);
    ASSERT_TRUE(map.ok());
    map.Paint(Pattern);
    Reset();
    host.SetValue(3, c.out1);
    host.SetValue(4, c.out2);
    host.SetValue(5, c.out3);
    Draw(map.dc(), 0, 0);
    // The bars fill rows 12 to 17, each five columns wide, with black columns 6 and 12 between
    // them and the square's frame at 0 and 18.
    for (int y = 12; y < 18; ++y) {
      SCOPED_TRACE(y);
      for (int x = 1; x <= 5; ++x) EXPECT_EQ(map.At(x, y), c.bar1);
      for (int x = 7; x <= 11; ++x) EXPECT_EQ(map.At(x, y), c.bar2);
      for (int x = 13; x <= 17; ++x) EXPECT_EQ(map.At(x, y), c.bar3);
      EXPECT_EQ(map.At(6, y), kBlack) << "column 6 between the bars";
      EXPECT_EQ(map.At(12, y), kBlack) << "column 12 between the bars";
      EXPECT_EQ(map.At(0, y), kNearWhite);
      EXPECT_EQ(map.At(18, y), kNearWhite);
    }
  }
}

// Every pixel outside the tile keeps its colour; so does every pixel of the tile that the tile
// leaves white: here everything below the name line and the square, and the square's inside.
TEST_F(MapPicture, MapUnchangedOutsideTheTileAndUnderItsWhite) {
  MapBitmap map(300, 120);
  ASSERT_TRUE(map.ok());
  map.Paint(Pattern);
  const std::vector<Colour> before = map.Pixels();
  host.SetValue(2, 3.0);  // reported independent: a transparent square
  const int tx = 40, ty = 30;
  Draw(map.dc(), tx, ty);
  for (int y = 0; y < map.height(); ++y) {
    for (int x = 0; x < map.width(); ++x) {
      // Position within the tile, negative to the left of it or above it.
      const int u = x - tx, v = y - ty;
      const bool in_tile = u >= 0 && u < 200 && v >= 0 && v < 50;
      // The parts that may change: the 19 by 19 square, and the name line from column 21 on, 11
      // rows high. Column 20, between them, must keep the map.
      const bool drawn = in_tile && ((u < 19 && v < 19) || (u >= 21 && v < 11));
      const bool square_inside = u >= 1 && u < 18 && v >= 1 && v < 18;
      const bool number_or_strip = (u < 12 && v < 12) || v >= 12;
      // The square's inside is checked too, except for the number's 12 by 12 corner and the bar
      // strip. Tile pixel (17, 5) is compared with the map, (17, 12) is not.
      if (!drawn || (square_inside && !number_or_strip)) {
        ASSERT_EQ(map.At(x, y), before[y * map.width() + x]) << "at " << x << "," << y;
      }
    }
  }
}

// The text's ink follows the map's colour at (x + 20, y): black on 128, white (transparent,
// so the map shows through the letters) on 127.
TEST_F(MapPicture, TextInkFollowsTheGroundsBrightness) {
  // The means are 128, 127 and 128. The last has unequal channels, 128, 129 and 127, so no single
  // channel can stand in for the mean.
  for (const Colour ground : {Colour{0x808080}, Colour{0x7F7F7F}, Colour{0x7F8180}}) {
    SCOPED_TRACE(ground);
    const bool bright = ((ground & 0xFF) + ((ground >> 8) & 0xFF) + (ground >> 16)) / 3 >= 128;
    MapBitmap map(200, 60);
    ASSERT_TRUE(map.ok());
    map.Paint(Pattern);
    // Only this one pixel gets the ground colour. The rest of the map is dark pattern, so a bright
    // result can come from nowhere else.
    map.Set(20, 0, ground);
    const std::vector<Colour> before = map.Pixels();
    Reset();
    Draw(map.dc(), 0, 0);
    int black = 0, map_through = 0, other = 0;
    for (int y = 1; y <= 8; ++y) {
      for (int x = 22; x <= 36; ++x) {  // inside the box of "ABC"
        const Colour c = map.At(x, y);
        if (c == kBlack)
          ++black;
        else if (c == before[y * map.width() + x] && c != ground)
          ++map_through;
        else if (c != ground)
          ++other;
      }
    }
    // The box holds its ground colour and one ink, black or the map showing through. Smoothed
    // letter edges would be counted here.
    EXPECT_EQ(other, 0);
    if (bright) {
      EXPECT_GT(black, 10);
      EXPECT_EQ(map_through, 0);
    } else {
      EXPECT_EQ(black, 0);
      EXPECT_GT(map_through, 10);
    }
  }
}

TEST_F(MapPicture, TileIsAsWideAsTheMapUpTo200) {
  constexpr Colour kGround = 0x30C030;  // brightness 96: white, transparent letters
  for (const int width : {150, 500}) {
    SCOPED_TRACE(width);
    MapBitmap map(width, 80);
    ASSERT_TRUE(map.ok());
    map.Paint([](int, int) { return Colour{0x202020}; });
    map.Set(20, 0, kGround);
    Reset();
    host.SetName(std::string(60, 'W'));  // a name far wider than the tile
    Draw(map.dc(), 0, 0);
    // Column 149 on the map 150 wide, 199 on the one 500 wide.
    const int last = std::min(width, 200) - 1;
    // The map itself has kGround only at (20, 0), so finding it in another column means that the
    // name's box reaches there.
    auto box_in_column = [&](int x) {
      for (int y = 0; y < 10; ++y)
        if (map.At(x, y) == kGround) return true;
      return false;
    };
    EXPECT_TRUE(box_in_column(last));
    if (width > 200) {
      EXPECT_FALSE(box_in_column(200));
    }
    for (int y = 50; y < 80; ++y) EXPECT_EQ(map.At(5, y), Colour{0x202020}) << "50 high";
  }
}

TEST_F(MapPicture, TileReachingPastTheEdgesDrawsInsideOnly) {
  MapBitmap map(100, 60);
  ASSERT_TRUE(map.ok());
  map.Paint(Pattern);
  const std::vector<Colour> before = map.Pixels();
  host.SetValue(2, 0.0);
  Draw(map.dc(), -10, -10);
  // With the tile at (-10, -10), its pixel (18, 18) lands on (8, 8), and the pixel (17, 10)
  // checked below lands on (7, 0).
  EXPECT_EQ(map.At(8, 8), kNearWhite) << "the square's frame corner";
  EXPECT_EQ(map.At(8, 3), kNearWhite);
  EXPECT_EQ(map.At(7, 0), kGreen) << "the square's inside";
  // This would be tile row 50, the first one below the tile.
  EXPECT_EQ(map.At(50, 40), before[40 * 100 + 50]);
  Draw(map.dc(), 84, 50);
  EXPECT_EQ(map.At(84, 50), kNearWhite);
  EXPECT_EQ(map.At(99, 59), kGreen) << "the square's inside at (15, 9)";
  const std::vector<Colour> placed = map.Pixels();
  // The extreme positions would overflow if the tile's size were simply added to them. A 200 by 50
  // tile at (-200, -50) ends at (-1, -1), and x = 100 is the first column past the map: both just
  // miss it.
  for (const auto& [x, y] :
       {std::pair{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX - 10, 0}, {-200, -50}, {100, 0}})
    Draw(map.dc(), x, y);
  EXPECT_EQ(map.Pixels(), placed) << "tiles wholly off the map draw nothing";
}

// A few tiles on a coloured map, saved for a look: build tree, tests/wine/map_tiles*.png.
TEST_F(MapPicture, SavePicture) {
  MapBitmap map(440, 230);
  ASSERT_TRUE(map.ok());
  // The first match wins, so the river runs over the roads and the roads over the fields.
  map.Paint([](int x, int y) -> Colour {
    if (std::abs(x - 2 * y - 60) < 9) return 0xC08040;    // a river
    if (y % 60 == 55 || x % 110 == 100) return 0xA0A0A0;  // roads
    if (x < 220) return y < 85 ? 0x90E0B0 : 0x60B070;     // light and dark fields
    return y < 85 ? 0xD0E8F0 : 0x305070;
  });
  struct Tile {
    int x, y;
    const char* name;
    double fault, mode, set_mode, out1, out2, out3;
    bool tamper, check;
    std::int32_t flag;
  };
  // The last tile takes its ground from (260, 178), which is neither river nor road: 0x305070 has
  // a mean of 80, below 128, hence the white letters.
  const Tile tiles[] = {
      {5, 5, "\xD8\xEA\xE0\xF4 1", 0.0, 0.0, -1.0, 1.0, 0.0, 1.0, false, false, 0},  // Шкаф 1
      {225, 10, "\xD8\xEA\xE0\xF4 2", 1.0, 1.0, -1.0, 1.0, 1.0, 1.0, true, false, 0},
      {10, 90, "\xD8\xEA\xE0\xF4 3", 0.0, 2.0, -1.0, 0.0, 1.0, 0.0, true, true, 1},
      {230, 95, "\xD8\xEA\xE0\xF4 4", 0.0, 1.0, 3.0, 0.0, 0.0, 0.0, false, true, 0},
      {300, 140, "\xD8\xEA\xE0\xF4 5", 2.0, -1.0, -1.0, 0.0, 0.0, 0.0, false, false, 1},
      // on a dark ground: white letters, so the name shows the map through them
      {240, 178, "\xD8\xEA\xE0\xF4 6", 1.0, 0.0, -1.0, 1.0, 1.0, 0.0, false, false, 0},
  };
  // The tiles are numbered -1, 12, 36, 108, 324 and 972, which shows a negative number and widths
  // of two and three digits.
  std::int16_t number = -1;
  for (const Tile& t : tiles) {
    Reset();
    host.SetName(t.name);
    host.SetNumber(number);
    number = static_cast<std::int16_t>(number == -1 ? 12 : number * 3);
    host.SetValue(1, t.fault);
    host.SetValue(2, t.mode);
    host.SetValue(19, t.set_mode);
    host.SetValue(3, t.out1);
    host.SetValue(4, t.out2);
    host.SetValue(5, t.out3);
    host.SetAlarm(23, t.tamper);
    host.SetAlarm(7, t.check);
    Draw(map.dc(), t.x, t.y, t.flag);
  }
  // Beyond the checks in Draw, only the writing of the files is tested; the picture is judged by
  // eye. The relative names put them in the working directory.
  EXPECT_TRUE(wine_host::WritePng("map_tiles.png", map.width(), map.height(), map.Pixels()));
  EXPECT_TRUE(wine_host::WritePng("map_tiles_x3.png", map.width(), map.height(), map.Pixels(), 3));
}

}  // namespace
