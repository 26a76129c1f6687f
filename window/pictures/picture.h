#pragma once
// A picture in memory and the few drawing operations the window's pictures need. Colours are
// 0x00BBGGRR, the layout of the host's colours; each pixel also has an alpha (255 opaque), used
// by the icon alone. Shapes are drawn with coverage-weighted edges (anti-aliased) in continuous
// coordinates: pixel (x, y) covers the square from (x, y) to (x + 1, y + 1).
#include <cstdint>
#include <vector>

namespace toran::window::pictures {

using Colour = std::uint32_t;  // 0x00BBGGRR

struct Picture {
  int width = 0, height = 0;
  std::vector<Colour> colour;       // row by row from the top
  std::vector<std::uint8_t> alpha;  // 255: opaque, 0: transparent

  Colour At(int x, int y) const { return colour[static_cast<std::size_t>(y * width + x)]; }
  std::uint8_t AlphaAt(int x, int y) const {
    return alpha[static_cast<std::size_t>(y * width + x)];
  }
};

// A width x height picture of one colour; alpha 0 makes a transparent ground.
Picture MakePicture(int width, int height, Colour ground, std::uint8_t alpha = 255);

// Paints colour over pixel (x, y) with a coverage from 0 to 1; outside pixels are ignored.
void Paint(Picture& p, int x, int y, Colour c, double coverage);
// A solid rectangle of whole pixels.
void FillRect(Picture& p, int left, int top, int width, int height, Colour c);
// A stroke from (x0, y0) to (x1, y1) with round ends.
void Stroke(Picture& p, double x0, double y0, double x1, double y1, double width, Colour c);
// A stroke whose width goes from w0 at its start to w1 at its end.
void TaperedStroke(Picture& p, double x0, double y0, double x1, double y1, double w0, double w1,
                   Colour c);
void FillDisc(Picture& p, double cx, double cy, double radius, Colour c);
// A circle's outline of the given line width, centred on the radius.
void Ring(Picture& p, double cx, double cy, double radius, double width, Colour c);
// A soft glow: coverage falls from strength at the centre to 0 at the radius.
void Glow(Picture& p, double cx, double cy, double radius, double strength, Colour c);
// Copies src whole (colour and alpha) with its top-left corner at (x, y).
void Blit(Picture& dst, const Picture& src, int x, int y);

}  // namespace toran::window::pictures
