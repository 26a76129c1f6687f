#pragma once
// The object's tile on the host's map: a status square with the object's number that tells the
// control mode, three bars that tell which outputs are on, and beside the square the name, the
// fault and the alarm lines. White is the tile's transparent colour: the map shows through it.
// These are the rules; the platform composes the work bitmap and draws it back onto the map.
#include <optional>

#include "host_interface/host_records.h"
#include "presentation/tile_canvas.h"

namespace toran::presentation {

inline constexpr int kTileMaxWidth = 200;
inline constexpr int kTileHeight = 50;
// The point whose colour grounds the text lines, in tile pixels.
inline constexpr int kGroundX = 20, kGroundY = 0;

namespace tile {
inline constexpr Colour kWhite = 0xFFFFFF;      // transparent
inline constexpr Colour kNearWhite = 0xFEFEFE;  // one step below white: drawn, not transparent
inline constexpr Colour kGreen = 0x00C000;
inline constexpr Colour kBlue = 0xFF0000;
inline constexpr Colour kCyan = 0xFFFF00;
inline constexpr Colour kGrey = 0x808080;
inline constexpr Colour kRed = 0x0000FF;
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kYellow = 0x00FFFF;
}  // namespace tile

// The tile is as wide as the map, up to 200 pixels.
int TileWidth(int map_width);

// (red + green + blue) / 3 in integers; a colour that is not there (a point outside the map)
// has brightness 0. Text on a colour of brightness 128 or more is black, else white.
int Brightness(std::optional<Colour> colour);
bool IsBright(std::optional<Colour> colour);

// The colour of the status square from the reported and the commanded mode.
Colour StatusColour(double reported_mode, double commanded_mode);

// Draws the object's tile (pack 0) on canvas. ground is the map's colour under the tile's point
// (20, 0), or nothing when that point is outside the map: then the text boxes are black, the
// colour of brightness 0. flag not set: the lines below the name are red; flag set: an alarm
// line turns the square red. Reads the record, writes nothing.
void DrawTile(const TObjectRec& object, bool flag, std::optional<Colour> ground,
              TileCanvas& canvas);

}  // namespace toran::presentation
