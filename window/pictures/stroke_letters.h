#pragma once
// Letters drawn as strokes, for the few marks the mimic diagram carries: the phase letters
// A, B, C, N and the output points A1 to C2.
#include <string_view>

#include "window/pictures/picture.h"

namespace toran::window::pictures {

struct LetterStyle {
  double height;  // from the top of a capital to its base line, in pixels
  double stroke;  // line width
  Colour colour;
  Colour shadow;  // drawn one pixel right and down first
  bool with_shadow;
};

// Draws text with its top-left corner at (left, top); letters outside A, B, C, N, 1, 2 are
// skipped. Returns the width the text took.
double DrawLetters(Picture& p, double left, double top, std::string_view text,
                   const LetterStyle& style);
// The width DrawLetters would take.
double LettersWidth(std::string_view text, const LetterStyle& style);

}  // namespace toran::window::pictures
