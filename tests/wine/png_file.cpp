/*
 * Builds a whole PNG in memory and writes it to disk in one go. WritePng turns the pixels into
 * scanlines, StoredZlib wraps these in a zlib stream, and Chunk frames each part with its length
 * and checksum. The helpers append to byte vectors, so the order of the calls is the order of the
 * bytes in the file.
 */
#include "tests/wine/png_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace wine_host {
namespace {

// Inverting crc on entry and again on return lets an earlier result be passed in to continue over
// more data. The table is built once, on the first call.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts data alone, but the CRC covers the type as well, so the two are joined before
// it is computed. type must have at least four characters.
void Chunk(std::vector<std::uint8_t>& file, const char* type,
           const std::vector<std::uint8_t>& data) {
  PutBig32(file, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  file.insert(file.end(), typed.begin(), typed.end());
  PutBig32(file, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each) with its Adler-32.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out = {0x78, 0x01};
  std::size_t at = 0;
  // The body runs once even for empty input, because the stream needs a final block. 70000 bytes
  // give a block of 65535 with flag 0 and one of 4465 with flag 1.
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    out.push_back(at + n == raw.size() ? 1 : 0);
    out.push_back(n & 0xFF);
    out.push_back(n >> 8);
    out.push_back(~n & 0xFF);
    out.push_back((~n >> 8) & 0xFF);
    out.insert(out.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
  PutBig32(out, (b << 16) | a);
  return out;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint32_t>& pixels, int scale) {
  const int w = width * scale, h = height * scale;
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(h) * (w * 3 + 1));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < w; ++x) {
      // Integer division repeats the source pixels: at scale 3, output columns 0 to 2 read column
      // 0 and columns 3 to 5 read column 1. pixels must hold width * height entries.
      const std::uint32_t c = pixels[static_cast<std::size_t>(y / scale) * width + x / scale];
      raw.push_back(c & 0xFF);
      raw.push_back((c >> 8) & 0xFF);
      raw.push_back((c >> 16) & 0xFF);
    }
  }
  std::vector<std::uint8_t> header;
  PutBig32(header, static_cast<std::uint32_t>(w));
  PutBig32(header, static_cast<std::uint32_t>(h));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", StoredZlib(raw));
  Chunk(file, "IEND", {});
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "wb"),
                                                            &std::fclose);
  // A failed open leaves out null, which skips the write and returns false.
  return out && std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
}

}  // namespace wine_host
