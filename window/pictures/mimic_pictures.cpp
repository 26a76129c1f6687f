#include "window/pictures/mimic_pictures.h"

#include <cmath>
#include <numbers>

#include "window/pictures/stroke_letters.h"

namespace toran::window::pictures {
namespace {

// ---- the background ----

constexpr int kLineLeft = 6, kLineRight = 311;  // the main lines' first and last columns
constexpr int kGapFirst = 139, kGapLast = 166;  // where the output switch is drawn
constexpr int kBranchColumn = 220;
constexpr double kDotRadius = 4.5;
constexpr Colour kShadow = 0x303030;

// A horizontal line two pixels thick whose upper row is y, from column x0 to column x1.
void HorizontalLine(Picture& p, int x0, int x1, int y) {
  FillRect(p, x0, y, x1 - x0 + 1, 2, kBlack);
}

// A dot centred on the pixel row y of a line (its two rows meet at y + 1) and on column x.
void Dot(Picture& p, int x, int y) {
  FillDisc(p, x + 0.5, y + 1.0, kDotRadius, kBlack);
}

void PhaseLine(Picture& p, int y, int branch_y) {
  HorizontalLine(p, kLineLeft, kGapFirst - 1, y);
  HorizontalLine(p, kGapLast + 1, kLineRight, y);
  FillRect(p, kBranchColumn, y, 2, branch_y - y + 2, kBlack);
  HorizontalLine(p, kBranchColumn, kLineRight, branch_y);
  Dot(p, 9, y);
  Dot(p, 308, y);
  Dot(p, 308, branch_y);
  // the junction where the branch leaves the line
  FillDisc(p, kBranchColumn + 1.0, y + 1.0, 2.5, kBlack);
}

void PhaseLetter(Picture& p, int left, int top, const char* letter, Colour c) {
  DrawLetters(p, left, top, letter, {15.0, 2.6, c, kShadow, true});
}

// An output point's label, right-aligned to end above its dot.
void PointLabel(Picture& p, int left, int top, const char* text, Colour c) {
  DrawLetters(p, left, top, text, {12.0, 1.9, c, kShadow, true});
}

// ---- the switch list ----

constexpr double kPivotX = 4.5, kLineY = 26.0;  // the blade turns where rows 25 and 26 meet
constexpr int kContactColumn = 24;              // the fixed contact's upright

void SwitchBase(Picture& p) {
  FillRect(p, 0, 25, 5, 2, kBlack);  // lead in from the line
  FillDisc(p, kPivotX, kLineY, 2.3, kBlack);
  // the fixed contact: a short upright on the lead out, an L at the lower right
  FillRect(p, kContactColumn, 21, 2, 6, kBlack);
  FillRect(p, kContactColumn, 25, kSwitchSize - kContactColumn, 2, kBlack);
}

void Blade(Picture& p, bool closed) {
  if (closed)
    Stroke(p, kPivotX, kLineY, kContactColumn + 1.0, 21.6, 2.2, kBlack);
  else
    Stroke(p, kPivotX, kLineY, 21.5, 10.5, 2.2, kBlack);
}

// A dashed double vertical line from row top to row bottom (exclusive).
void DashedLink(Picture& p, int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    if ((y - top) % 4 == 3) continue;
    FillRect(p, 12, y, 1, 1, kBlack);
    FillRect(p, 15, y, 1, 1, kBlack);
  }
}

// The contactor's mark: a small arc over the fixed contact.
void ContactorArc(Picture& p) {
  constexpr double cx = kContactColumn + 1.0, cy = 21.0, r = 2.4;
  for (int i = 0; i < 8; ++i) {
    const double a0 = std::numbers::pi * (1.0 + i / 8.0),
                 a1 = std::numbers::pi * (1.0 + (i + 1) / 8.0);
    Stroke(p, cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1),
           cy + r * std::sin(a1), 1.2, kBlack);
  }
}

void Lamp(Picture& p, bool lit) {
  constexpr double cx = 16.0, cy = 16.0, r = 8.5;
  FillRect(p, 0, 15, 8, 2, kBlack);
  FillRect(p, 24, 15, 8, 2, kBlack);
  if (lit) Glow(p, cx, cy, 15.5, 0.75, 0x9CF0FF);
  FillDisc(p, cx, cy, r, lit ? 0xC8F4FF : 0x505050);
  Ring(p, cx, cy, r, 1.6, kBlack);
  const double d = r * 0.68;
  const Colour cross = lit ? 0x205080 : kBlack;
  Stroke(p, cx - d, cy - d, cx + d, cy + d, 1.4, cross);
  Stroke(p, cx - d, cy + d, cx + d, cy - d, 1.4, cross);
}

// ---- the instrument list ----

constexpr double kDialX = 10.0, kDialY = 9.5, kDialRadius = 8.6;

void Instrument(Picture& p, Colour face, int pointer /* 0 none, -1 left, +1 right */) {
  FillRect(p, 9, 17, 2, kInstrumentHeight - 17, face);  // the stem, in the circle's colour
  FillDisc(p, kDialX, kDialY, kDialRadius, face);
  Ring(p, kDialX, kDialY, kDialRadius - 0.5, 1.1, 0x303030);
  // two grey scale marks in the upper half
  for (double degrees : {-135.0, -45.0}) {
    const double a = degrees * std::numbers::pi / 180.0;
    Stroke(p, kDialX + 4.6 * std::cos(a), kDialY + 4.6 * std::sin(a), kDialX + 6.6 * std::cos(a),
           kDialY + 6.6 * std::sin(a), 1.3, 0xA0A0A0);
  }
  if (pointer != 0) {
    const double a = (pointer < 0 ? -125.0 : -55.0) * std::numbers::pi / 180.0;
    Stroke(p, kDialX, kDialY + 1.0, kDialX + 7.0 * std::cos(a), kDialY + 1.0 + 7.0 * std::sin(a),
           1.5, kBlack);
    FillDisc(p, kDialX, kDialY + 1.0, 1.5, kBlack);
  }
}

// ---- the icon ----

struct Q {
  double x, y;
};

Q Bezier(Q a, Q b, Q c, double t) {
  const double u = 1.0 - t;
  return {u * u * a.x + 2 * u * t * b.x + t * t * c.x, u * u * a.y + 2 * u * t * b.y + t * t * c.y};
}

// A curved, tapering stroke along a quadratic curve.
void Curve(Picture& p, Q a, Q b, Q c, double w0, double w1, Colour colour, int steps = 10) {
  Q prev = a;
  for (int i = 1; i <= steps; ++i) {
    const double t0 = static_cast<double>(i - 1) / steps, t1 = static_cast<double>(i) / steps;
    const Q next = Bezier(a, b, c, t1);
    TaperedStroke(p, prev.x, prev.y, next.x, next.y, w0 + (w1 - w0) * t0, w0 + (w1 - w0) * t1,
                  colour);
    prev = next;
  }
}

}  // namespace

Picture MimicBackground() {
  Picture p = MakePicture(320, 220, kLavender);
  PhaseLine(p, 29, 60);
  PhaseLine(p, 89, 119);
  PhaseLine(p, 149, 179);
  HorizontalLine(p, kLineLeft, kLineRight, 210);
  Dot(p, 9, 210);
  Dot(p, 308, 210);

  PhaseLetter(p, 3, 7, "A", 0x0000FF);
  PhaseLetter(p, 3, 66, "B", 0x00FF00);
  PhaseLetter(p, 3, 126, "C", 0x00FFFF);
  PhaseLetter(p, 2, 186, "N", 0xFF0000);

  PointLabel(p, 293, 10, "A1", 0x0000FF);
  PointLabel(p, 293, 40, "A2", 0x0000FF);
  PointLabel(p, 294, 70, "B1", 0x00FF00);
  PointLabel(p, 294, 100, "B2", 0x00FF00);
  PointLabel(p, 294, 130, "C1", 0x00FFFF);
  PointLabel(p, 294, 160, "C2", 0x00FFFF);
  return p;
}

Picture SwitchImage(int index) {
  Picture p = MakePicture(kSwitchSize, kSwitchSize, kLavender);
  const bool closed = index % 2 == 1;
  switch (index) {
    case 0:
    case 1:
      SwitchBase(p);
      Blade(p, closed);
      break;
    case 2:
    case 3:
      SwitchBase(p);
      Blade(p, closed);
      DashedLink(p, 0, closed ? 23 : 19);
      break;
    case 4:
    case 5:
      Lamp(p, index == 5);
      break;
    case 6:
    case 7:
      SwitchBase(p);
      Blade(p, closed);
      DashedLink(p, closed ? 12 : 8, closed ? 27 : 25);
      ContactorArc(p);
      break;
    default:
      break;
  }
  return p;
}

Picture InstrumentImage(int index) {
  Picture p = MakePicture(kInstrumentWidth, kInstrumentHeight, kLavender);
  switch (index) {
    case 0:
      Instrument(p, kInstrumentWhite, 0);
      break;
    case 1:
      Instrument(p, kInstrumentBlue, -1);
      break;
    case 2:
      Instrument(p, kInstrumentBlue, +1);
      break;
    case 3:
      Instrument(p, kInstrumentRed, -1);
      break;
    case 4:
      Instrument(p, kInstrumentRed, +1);
      break;
    default:
      break;
  }
  return p;
}

Picture SwitchStrip() {
  Picture strip = MakePicture(kSwitchSize * 8, kSwitchSize, kLavender);
  for (int i = 0; i < 8; ++i) Blit(strip, SwitchImage(i), i * kSwitchSize, 0);
  return strip;
}

Picture InstrumentStrip() {
  Picture strip = MakePicture(kInstrumentWidth * 5, kInstrumentHeight, kLavender);
  for (int i = 0; i < 5; ++i) Blit(strip, InstrumentImage(i), i * kInstrumentWidth, 0);
  return strip;
}

Picture PalmTreeIcon() {
  Picture p = MakePicture(kIconSize, kIconSize, 0x000000, 0);
  constexpr Colour kTrunk = 0x2A5A8B, kTrunkDark = 0x1B3A5C;
  constexpr Colour kFrond = 0x22A02E, kFrondDark = 0x146E1C, kShrub = 0x2E8B3C,
                   kShrubLight = 0x4CB85A;
  const Q base{13.0, 29.0}, bend{12.0, 17.0}, crown{18.0, 9.0};
  Curve(p, base, bend, crown, 4.2, 2.4, kTrunk);
  for (double t = 0.15; t < 0.95; t += 0.16) {  // the rings of the trunk
    const Q q = Bezier(base, bend, crown, t);
    Stroke(p, q.x - 1.4, q.y + 0.4, q.x + 1.4, q.y - 0.4, 0.8, kTrunkDark);
  }
  // fronds: from the crown outwards, drooping at their tips
  const Q tips[][2] = {{{9.0, 3.0}, {2.0, 9.0}},   {{12.0, 5.0}, {4.0, 15.0}},
                       {{20.0, 2.0}, {27.0, 5.0}}, {{24.0, 6.0}, {30.0, 13.0}},
                       {{17.0, 2.0}, {12.0, 1.5}}, {{22.0, 9.0}, {26.0, 17.0}}};
  for (const auto& f : tips) Curve(p, crown, f[0], f[1], 3.2, 0.8, kFrond);
  for (const auto& f : tips) Curve(p, crown, f[0], f[1], 0.9, 0.3, kFrondDark);
  FillDisc(p, 17.0, 10.5, 1.5, 0x1B4A7A);  // coconuts
  FillDisc(p, 19.6, 10.6, 1.4, 0x1B4A7A);
  // shrubs along the ground
  FillDisc(p, 5.5, 28.0, 4.2, kShrub);
  FillDisc(p, 11.5, 28.8, 3.4, kShrub);
  FillDisc(p, 20.0, 27.8, 4.4, kShrub);
  FillDisc(p, 26.5, 28.6, 3.6, kShrub);
  FillDisc(p, 5.0, 26.6, 1.6, kShrubLight);
  FillDisc(p, 19.0, 26.2, 1.8, kShrubLight);
  FillDisc(p, 26.0, 27.2, 1.4, kShrubLight);
  return p;
}

}  // namespace toran::window::pictures
