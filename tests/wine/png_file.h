#pragma once
// A picture saved as a PNG file for a look at what a test drew: 8-bit RGB, the image data in
// stored (uncompressed) deflate blocks, so no compression library is needed.
#include <cstdint>
#include <string>
#include <vector>

namespace wine_host {

// pixels: width x height colours 0x00BBGGRR, row by row from the top; each pixel becomes a
// scale x scale square. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint32_t>& pixels, int scale = 1);

}  // namespace wine_host
