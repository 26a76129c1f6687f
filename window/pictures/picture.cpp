/*
 * Draws shapes into an in-memory Picture. Strokes, discs, rings and glows visit the pixels around
 * their bounding box, turn each pixel centre's distance into a coverage and pass it to Paint, the
 * one place where colours are blended. Paint lays the new colour over what is already there, so
 * the order of calls decides what ends up on top. Blit goes round the blending and replaces
 * pixels.
 */
#include "window/pictures/picture.h"

#include <algorithm>
#include <cmath>

namespace toran::window::pictures {
namespace {

int Channel(Colour c, int shift) {
  return static_cast<int>((c >> shift) & 0xFF);
}

// Distance from (px, py) to the segment, and where along it (0 to 1) the nearest point lies.
void SegmentDistance(double px, double py, double x0, double y0, double x1, double y1,
                     double& distance, double& along) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double length2 = dx * dx + dy * dy;
  // A segment of no length would divide by zero; it counts as its start point instead, so a stroke
  // between equal points becomes a round dot.
  along = length2 > 0.0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0, 1.0) : 0.0;
  distance = std::hypot(px - (x0 + along * dx), py - (y0 + along * dy));
}

// Visits every pixel whose centre may lie within reach of the box.
template <typename Visit>
void ForPixelsNear(Picture& p, double left, double top, double right, double bottom, Visit visit) {
  // The extra pixel on each side leaves room for the soft edge, which reaches half a pixel beyond
  // the shape. Clipping to the picture makes the loops empty for a box that lies wholly outside.
  const int x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(top)) - 1);
  const int x1 = std::min(p.width - 1, static_cast<int>(std::ceil(right)) + 1);
  const int y1 = std::min(p.height - 1, static_cast<int>(std::ceil(bottom)) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) visit(x, y, x + 0.5, y + 0.5);
}

// Coverage of a pixel whose centre lies at signed distance d inside an edge (d > 0: inside).
double EdgeCoverage(double d) {
  // The ramp is one pixel wide and centred on the edge: d = 0 gives 0.5, d = 0.25 gives 0.75, and
  // from d = -0.5 outwards nothing is painted.
  return std::clamp(d + 0.5, 0.0, 1.0);
}

}  // namespace

Picture MakePicture(int width, int height, Colour ground, std::uint8_t alpha) {
  // Both vectors get width * height entries; Paint and Blit use one index for the two and rely on
  // that.
  const auto n = static_cast<std::size_t>(width * height);
  return {width, height, std::vector<Colour>(n, ground), std::vector<std::uint8_t>(n, alpha)};
}

void Paint(Picture& p, int x, int y, Colour c, double coverage) {
  // Refusing zero coverage also keeps out above 0, which the division below needs.
  if (x < 0 || y < 0 || x >= p.width || y >= p.height || coverage <= 0.0) return;
  const std::size_t i = static_cast<std::size_t>(y * p.width + x);
  const double a = std::min(coverage, 1.0);
  const double below = p.alpha[i] / 255.0;
  // The stored colour is not premultiplied by alpha, hence the division by out. Half coverage of
  // 200 over an opaque 100 gives 150, still opaque; over a fully transparent pixel it gives 200
  // itself with alpha 128, so the ground's hidden colour does not bleed in.
  const double out = a + below * (1.0 - a);
  Colour mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double v =
        (Channel(c, shift) * a + Channel(p.colour[i], shift) * below * (1.0 - a)) / out;
    mixed |= static_cast<Colour>(std::lround(v)) << shift;
  }
  p.colour[i] = mixed;
  p.alpha[i] = static_cast<std::uint8_t>(std::lround(out * 255.0));
}

void FillRect(Picture& p, int left, int top, int width, int height, Colour c) {
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x) Paint(p, x, y, c, 1.0);
}

void Stroke(Picture& p, double x0, double y0, double x1, double y1, double width, Colour c) {
  TaperedStroke(p, x0, y0, x1, y1, width, width, c);
}

void TaperedStroke(Picture& p, double x0, double y0, double x1, double y1, double w0, double w1,
                   Colour c) {
  const double reach = std::max(w0, w1) / 2.0;
  ForPixelsNear(p, std::min(x0, x1) - reach, std::min(y0, y1) - reach, std::max(x0, x1) + reach,
                std::max(y0, y1) + reach, [&](int x, int y, double px, double py) {
                  double distance = 0.0, along = 0.0;
                  SegmentDistance(px, py, x0, y0, x1, y1, distance, along);
                  // The width is taken at the nearest point of the segment: from w0 = 4 to w1 = 2,
                  // half way along, half is 1.5.
                  const double half = (w0 + (w1 - w0) * along) / 2.0;
                  Paint(p, x, y, c, EdgeCoverage(half - distance));
                });
}

void FillDisc(Picture& p, double cx, double cy, double radius, Colour c) {
  ForPixelsNear(p, cx - radius, cy - radius, cx + radius, cy + radius,
                [&](int x, int y, double px, double py) {
                  Paint(p, x, y, c, EdgeCoverage(radius - std::hypot(px - cx, py - cy)));
                });
}

void Ring(Picture& p, double cx, double cy, double radius, double width, Colour c) {
  const double reach = radius + width / 2.0;
  ForPixelsNear(p, cx - reach, cy - reach, cx + reach, cy + reach,
                [&](int x, int y, double px, double py) {
                  // Distance from the circle's centre line, inwards or outwards alike. With radius
                  // 10 and width 2, a pixel centre 11 away has off = 1 and gets coverage 0.5.
                  const double off = std::abs(std::hypot(px - cx, py - cy) - radius);
                  Paint(p, x, y, c, EdgeCoverage(width / 2.0 - off));
                });
}

void Glow(Picture& p, double cx, double cy, double radius, double strength, Colour c) {
  ForPixelsNear(p, cx - radius, cy - radius, cx + radius, cy + radius,
                [&](int x, int y, double px, double py) {
                  // Squaring t makes the glow fade quickly: half way to the radius only a quarter
                  // of strength is left.
                  const double t = 1.0 - std::hypot(px - cx, py - cy) / radius;
                  if (t > 0.0) Paint(p, x, y, c, strength * t * t);
                });
}

void Blit(Picture& dst, const Picture& src, int x, int y) {
  for (int sy = 0; sy < src.height; ++sy)
    for (int sx = 0; sx < src.width; ++sx) {
      const int dx = x + sx, dy = y + sy;
      if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
      const std::size_t d = static_cast<std::size_t>(dy * dst.width + dx);
      const std::size_t s = static_cast<std::size_t>(sy * src.width + sx);
      // Replaced, not blended: a transparent source pixel makes the target pixel transparent too.
      dst.colour[d] = src.colour[s];
      dst.alpha[d] = src.alpha[s];
    }
}

}  // namespace toran::window::pictures
