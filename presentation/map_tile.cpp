/*
 * Works out the tile's colours and texts from the record's parameters and paints them on the
 * canvas it is given. DrawTile goes from the text lines to the square, its number and the output
 * bars. The alarm checks that add lines also decide the square's fill, so they have to run before
 * it is drawn. Ink is chosen from the brightness of the colour beneath the text.
 */
#include "presentation/map_tile.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "device/catalogue.h"
#include "device/win1251_text.h"
#include "presentation/param_texts.h"

namespace toran::presentation {
namespace {

constexpr auto kTamperLine = device::win1251(u8"Вскрытие шкафа!");
constexpr auto kCheckConflictLine = device::win1251(u8"Конфликт контролей!");

constexpr int kLineX = 21, kFirstLineY = -2;
constexpr TileRect kStatusSquare{0, 0, 19, 19};
constexpr int kNumberX = 1, kNumberY = 1;
constexpr TileRect kOutputStrip{1, 12, 18, 18};
constexpr TileRect kOutputBars[] = {{1, 12, 6, 18}, {7, 12, 12, 18}, {13, 12, 18, 18}};

// The text lines beside the square: each drawn on a box of the ground's colour, the next one
// a pixel higher than the text's height (lines overlap by one pixel).
class TextLines {
 public:
  TextLines(TileCanvas& canvas, Colour ink, Colour box) : canvas_(canvas), ink_(ink), box_(box) {}
  void Add(std::string_view text) {
    canvas_.Text(kLineX, y_, text, TileFont::Line, ink_, box_);
    // With a text height of 13 the lines start at -2, 10 and 22.
    y_ += canvas_.TextHeight(TileFont::Line, text) - 1;
  }
  // Affects only lines added afterwards; those already drawn keep their ink.
  void SetInk(Colour ink) { ink_ = ink; }

 private:
  TileCanvas& canvas_;
  Colour ink_, box_;
  int y_ = kFirstLineY;
};

Colour InkOn(Colour ground) {
  return IsBright(ground) ? tile::kBlack : tile::kWhite;
}

}  // namespace

int TileWidth(int map_width) {
  return std::clamp(map_width, 0, kTileMaxWidth);
}

int Brightness(std::optional<Colour> colour) {
  if (!colour) return 0;
  // Red is the low byte and blue the high one: kCyan, 0xFFFF00, has red 0 and green and blue 255,
  // which gives brightness 170 and so black ink.
  const int red = *colour & 0xFF, green = (*colour >> 8) & 0xFF, blue = (*colour >> 16) & 0xFF;
  return (red + green + blue) / 3;
}

bool IsBright(std::optional<Colour> colour) {
  return Brightness(colour) >= 128;
}

Colour StatusColour(double reported_mode, double commanded_mode) {
  // each later match replaces the earlier colour: a commanded independent mode wins
  Colour status = tile::kWhite;
  // The comparisons are exact, so a mode such as 1.5 or NaN matches nothing; with no match at all
  // the colour stays white, the transparent one.
  if (reported_mode == -1.0) status = tile::kNearWhite;
  if (reported_mode == 0.0) status = tile::kGreen;
  if (reported_mode == 1.0) status = tile::kBlue;
  if (reported_mode == 2.0) status = tile::kCyan;
  if (commanded_mode == 3.0) status = tile::kGrey;
  return status;
}

void DrawTile(const TObjectRec& object, bool flag, std::optional<Colour> ground,
              TileCanvas& canvas) {
  const Colour box = ground.value_or(tile::kBlack);
  TextLines lines(canvas, InkOn(box), box);
  lines.Add(ReadShortString(object.Name));
  if (!flag) lines.SetInk(tile::kRed);

  const double fault = Param(object, device::piFault).Value;
  if (fault > 0.0) lines.Add(FaultText(fault));
  bool alarm_line = false;
  if (Param(object, device::piTamper).Alarm != 0) {
    lines.Add(kTamperLine);
    alarm_line = true;
  }
  // Relies on the check parameters having consecutive indices from piInA to piOutC2.
  for (int check = device::piInA; check <= device::piOutC2; ++check) {
    if (Param(object, check).Alarm != 0) {  // one line, however many checks are in alarm
      lines.Add(kCheckConflictLine);
      alarm_line = true;
      break;
    }
  }

  const double reported_mode = Param(object, device::piMode).Value;
  const double commanded_mode = Param(object, device::piSetMode).Value;
  // a fault line alone never makes the square red
  const Colour fill = alarm_line && flag ? tile::kRed : StatusColour(reported_mode, commanded_mode);
  canvas.Rectangle(kStatusSquare, tile::kNearWhite, fill);

  // A 16-bit number needs at most six characters, as in -32768, so the conversion cannot run out
  // of room.
  char number[8];
  const std::int16_t object_number = object.Number;
  const auto end = std::to_chars(number, number + sizeof number, object_number).ptr;
  canvas.Text(kNumberX, kNumberY, std::string_view(number, static_cast<std::size_t>(end - number)), TileFont::Number,
              InkOn(fill), fill);

  // The black strip goes down first and the bars over it; an output that is zero, negative or NaN
  // leaves its place black.
  canvas.Rectangle(kOutputStrip, tile::kBlack, tile::kBlack);
  for (int k = 0; k < 3; ++k) {
    const double output = Param(object, device::kOutputParams[k]).Value;
    if (output > 0.0) canvas.Rectangle(kOutputBars[k], tile::kYellow, tile::kYellow);
  }
}

}  // namespace toran::presentation
