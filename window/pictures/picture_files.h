#pragma once
// Pictures as the bytes of the files the resource script embeds: a 24-bit BMP for the opaque
// pictures, a 32 x 32 icon (32-bit colour with alpha, plus its AND mask) for the window's icon.
#include <cstdint>
#include <vector>

#include "window/pictures/picture.h"

namespace toran::window::pictures {

std::vector<std::uint8_t> BmpFile(const Picture& p);
std::vector<std::uint8_t> IcoFile(const Picture& p);

}  // namespace toran::window::pictures
