/*
 * Turns a Picture into the bytes of a BMP or ICO file by appending each field to a vector in file
 * order. The headers come before the pixels but state their sizes, so both functions work out the
 * row and image sizes first. They share the info header and write their rows from the bottom up.
 */
#include "window/pictures/picture_files.h"

namespace toran::window::pictures {
namespace {

// Low byte first whatever the machine's own order: 0x1234 becomes 34 12.
void U16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void U32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  U16(out, v & 0xFFFF);
  U16(out, v >> 16);
}

// BITMAPINFOHEADER: 40 bytes, uncompressed, the rows bottom-up.
void InfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bits,
                std::uint32_t image_size) {
  U32(out, 40);
  U32(out, static_cast<std::uint32_t>(width));
  // A positive height declares bottom-up rows, so the pixel loops must run from the last row to
  // the first.
  U32(out, static_cast<std::uint32_t>(height));
  U16(out, 1);
  U16(out, static_cast<unsigned>(bits));
  U32(out, 0);  // BI_RGB
  U32(out, image_size);
  U32(out, 3780);  // 96 dots per inch
  U32(out, 3780);
  U32(out, 0);
  U32(out, 0);
}

void Bgr(std::vector<std::uint8_t>& out, Colour c) {
  out.push_back(static_cast<std::uint8_t>(c >> 16));  // blue
  out.push_back(static_cast<std::uint8_t>(c >> 8));   // green
  out.push_back(static_cast<std::uint8_t>(c));        // red
}

}  // namespace

std::vector<std::uint8_t> BmpFile(const Picture& p) {
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and row becomes 16.
  const int row = (p.width * 3 + 3) / 4 * 4;
  const auto image_size = static_cast<std::uint32_t>(row * p.height);
  std::vector<std::uint8_t> out;
  out.reserve(54 + image_size);
  out.push_back('B');
  out.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte info header; it is also the offset of the
  // pixels, written below.
  U32(out, 54 + image_size);
  U32(out, 0);
  U32(out, 54);
  InfoHeader(out, p.width, p.height, 24, image_size);
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width; ++x) Bgr(out, p.At(x, y));
    for (int pad = p.width * 3; pad < row; ++pad) out.push_back(0);
  }
  return out;
}

std::vector<std::uint8_t> IcoFile(const Picture& p) {
  // One bit per pixel, rows padded to 32 bits: a width of 32 takes 4 bytes, 33 takes 8.
  const int mask_row = (p.width + 31) / 32 * 4;
  const auto colour_size = static_cast<std::uint32_t>(p.width * p.height * 4);
  const auto mask_size = static_cast<std::uint32_t>(mask_row * p.height);
  const std::uint32_t image_size = 40 + colour_size + mask_size;
  std::vector<std::uint8_t> out;
  // ICONDIR and its one ICONDIRENTRY
  U16(out, 0);
  U16(out, 1);
  U16(out, 1);
  // The size fields are one byte each; 256 is stored as 0, which the format reads as 256.
  out.push_back(static_cast<std::uint8_t>(p.width));
  out.push_back(static_cast<std::uint8_t>(p.height));
  out.push_back(0);  // no palette
  out.push_back(0);
  U16(out, 1);   // planes
  U16(out, 32);  // bits per pixel
  U32(out, image_size);
  U32(out, 6 + 16);
  // the image: its header counts the colour rows and the mask rows together
  InfoHeader(out, p.width, p.height * 2, 32, colour_size + mask_size);
  for (int y = p.height - 1; y >= 0; --y)
    for (int x = 0; x < p.width; ++x) {
      Bgr(out, p.At(x, y));
      // Alpha fills the fourth byte, so these rows need no padding.
      out.push_back(p.AlphaAt(x, y));
    }
  // the AND mask: 1 where the ground shows through
  for (int y = p.height - 1; y >= 0; --y)
    for (int byte = 0; byte < mask_row; ++byte) {
      std::uint8_t bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = byte * 8 + bit;
        // The leftmost pixel is the highest bit. The width test must come first: it keeps the
        // padding bits from reading beyond the row.
        if (x < p.width && p.AlphaAt(x, y) < 128) bits |= static_cast<std::uint8_t>(0x80 >> bit);
      }
      out.push_back(bits);
    }
  return out;
}

}  // namespace toran::window::pictures
