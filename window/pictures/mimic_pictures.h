#pragma once
// The control window's pictures, drawn anew: the mimic diagram's background, the eight 32 x 32
// images of the switch list, the five 20 x 24 check instruments, and the window's icon.
// Everything but the icon is opaque on the lavender ground.
#include "window/pictures/picture.h"

namespace toran::window::pictures {

inline constexpr Colour kLavender = 0xDCC8C8;
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kInstrumentBlue = 0xFB1919;  // red 25, green 25, blue 251
inline constexpr Colour kInstrumentRed = 0x1C19F8;   // red 248, green 25, blue 28
inline constexpr Colour kInstrumentWhite = 0xFFFFFF;

inline constexpr int kSwitchSize = 32;
inline constexpr int kInstrumentWidth = 20, kInstrumentHeight = 24;
inline constexpr int kIconSize = 32;

// The one-line diagram of the cabinet, 320 x 220: phase lines A, B, C with their switch gaps
// and branches, the neutral line, the dots, the phase letters and the output point labels.
Picture MimicBackground();

// Image 0 to 7 of the switch list (see window/mimic.h for the meaning of each index).
Picture SwitchImage(int index);
// Image 0 to 4 of the instrument list.
Picture InstrumentImage(int index);
// All images of one list side by side, left to right, as the image list loads them.
Picture SwitchStrip();
Picture InstrumentStrip();

// A palm tree with green fronds and a brown trunk over green shrubs, on a transparent ground.
Picture PalmTreeIcon();

}  // namespace toran::window::pictures
