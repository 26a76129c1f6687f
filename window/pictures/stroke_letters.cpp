/*
 * Draws text as connected strokes instead of using a font. Find gives a character's shape in units
 * of the letter height, DrawLetter scales it to pixels and strokes it, and DrawLetters moves on
 * from letter to letter. LettersWidth repeats the same advance without drawing, so a change to the
 * spacing must be made in both.
 */
#include "window/pictures/stroke_letters.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace toran::window::pictures {
namespace {

struct P {
  double x, y;  // x in letter widths of the height, y from 0 (top) to 1 (base line)
};
using Path = std::vector<P>;

struct Letter {
  double width;  // advance without the gap, in heights
  // Points within a path are connected; a new path starts elsewhere without a line between, as for
  // the bar of the A.
  std::vector<Path> paths;
};

// Points of an elliptic arc, angles in degrees, 0 to the right, 90 downwards.
Path Arc(double cx, double cy, double rx, double ry, double from, double to, int steps = 14) {
  Path path;
  for (int i = 0; i <= steps; ++i) {
    // Both ends are included, giving steps + 1 points. The angle may also fall: the C runs from
    // -40 to -320, over the top and round the left, which leaves its opening of 80 degrees on the
    // right.
    const double a = (from + (to - from) * i / steps) * std::numbers::pi / 180.0;
    path.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return path;
}

// The last point of a and the first of b become neighbours, so a stroke connects them where they
// differ.
Path Join(Path a, const Path& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The shapes are built once and live until the program ends, so the returned pointer stays valid.
// Null means there is no shape for c, lower-case letters included.
const Letter* Find(char c) {
  static const Letter kA{0.72, {{{0, 1}, {0.36, 0}, {0.72, 1}}, {{0.13, 0.64}, {0.59, 0.64}}}};
  static const Letter kB{
      0.6,
      {Join(Join({{0, 1}, {0, 0}, {0.32, 0}}, Arc(0.32, 0.235, 0.23, 0.235, -90, 90)), {{0, 0.47}}),
       Join(Join({{0, 0.47}, {0.34, 0.47}}, Arc(0.34, 0.735, 0.26, 0.265, -90, 90)), {{0, 1}})}};
  static const Letter kC{0.66, {Arc(0.36, 0.5, 0.36, 0.5, -40, -320, 20)}};
  static const Letter kN{0.62, {{{0, 1}, {0, 0}, {0.62, 1}, {0.62, 0}}}};
  static const Letter k1{0.34, {{{0, 0.22}, {0.3, 0}, {0.3, 1}}}};
  static const Letter k2{
      0.56, {Join(Arc(0.28, 0.28, 0.28, 0.28, 190, 360 + 20), {{0.02, 1}, {0.58, 1}})}};
  switch (c) {
    case 'A':
      return &kA;
    case 'B':
      return &kB;
    case 'C':
      return &kC;
    case 'N':
      return &kN;
    case '1':
      return &k1;
    case '2':
      return &k2;
    default:
      return nullptr;
  }
}

constexpr double kGap = 0.18;  // between letters, in heights

void DrawLetter(Picture& p, const Letter& letter, double left, double top, double inner,
                double stroke, Colour c) {
  // Strokes spread half their width to each side, so the centres are moved in by that much. With
  // height 12 and stroke 2, inner is 10, the centres run from top + 1 to top + 11, and the ink
  // fills exactly 12 pixels.
  const double half = stroke / 2.0;
  for (const Path& path : letter.paths)
    for (std::size_t i = 1; i < path.size(); ++i)
      Stroke(p, left + half + path[i - 1].x * inner, top + half + path[i - 1].y * inner,
             left + half + path[i].x * inner, top + half + path[i].y * inner, stroke, c);
}

}  // namespace

double LettersWidth(std::string_view text, const LetterStyle& style) {
  const double inner = style.height - style.stroke;
  double width = 0.0;
  for (char c : text)
    if (const Letter* letter = Find(c))
      width += letter->width * inner + style.stroke + kGap * inner;
  // The gap after the last letter is taken off again. With inner 10 and stroke 2, "A1" is 11 + 7.2
  // - 1.8 = 16.4 wide.
  return text.empty() ? 0.0 : width - kGap * inner;
}

double DrawLetters(Picture& p, double left, double top, std::string_view text,
                   const LetterStyle& style) {
  const double inner = style.height - style.stroke;  // the strokes' centres span this
  double x = left;
  for (char c : text) {
    const Letter* letter = Find(c);
    // A skipped character leaves x alone and so takes no room.
    if (letter == nullptr) continue;
    // The shadow goes first so that the letter covers it where they overlap; its extra pixel is
    // not part of the returned width.
    if (style.with_shadow)
      DrawLetter(p, *letter, x + 1.0, top + 1.0, inner, style.stroke, style.shadow);
    DrawLetter(p, *letter, x, top, inner, style.stroke, style.colour);
    x += letter->width * inner + style.stroke + kGap * inner;
  }
  return x - left - (text.empty() ? 0.0 : kGap * inner);
}

}  // namespace toran::window::pictures
