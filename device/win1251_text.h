#pragma once
// Texts of the system. Every text the plug-in hands to the host or shows is a zero-terminated
// Windows-1251 byte string. Sources stay UTF-8: a u8 literal goes through win1251() at compile
// time, so the binary holds the Windows-1251 bytes whatever the compiler's execution charset.
// A character outside Windows-1251's letters and ASCII fails the build.
#include <cstddef>
#include <string_view>

namespace toran::device {

template <std::size_t N>
struct Win1251Text {
  char bytes[N] = {};      // the text, zero-terminated
  std::size_t length = 0;  // characters before the terminating zero

  constexpr const char* c_str() const { return bytes; }
  constexpr std::string_view view() const { return {bytes, length}; }
  constexpr operator std::string_view() const { return view(); }
};

namespace detail {
// One Unicode code point to its Windows-1251 byte; the letters of Russian, Ё/ё, № and ASCII.
consteval char ToWin1251(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  if (c >= 0x0410 && c <= 0x044F) return static_cast<char>(0xC0 + (c - 0x0410));
  if (c == 0x0401) return static_cast<char>(0xA8);  // Ё
  if (c == 0x0451) return static_cast<char>(0xB8);  // ё
  if (c == 0x2116) return static_cast<char>(0xB9);  // №
  throw "character outside the Windows-1251 texts of this system";
}
}  // namespace detail

// UTF-8 literal to Windows-1251, evaluated by the compiler.
template <std::size_t N>
consteval Win1251Text<N> win1251(const char8_t (&utf8)[N]) {
  Win1251Text<N> out;
  std::size_t i = 0;
  while (i + 1 < N) {  // the last element is the literal's terminating zero
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    char32_t c = 0;
    std::size_t extra = 0;
    if (lead < 0x80)
      c = lead;
    else if ((lead & 0xE0) == 0xC0)
      c = lead & 0x1F, extra = 1;
    else if ((lead & 0xF0) == 0xE0)
      c = lead & 0x0F, extra = 2;
    else
      throw "unsupported UTF-8 sequence";
    for (std::size_t k = 1; k <= extra; ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += extra + 1;
    out.bytes[out.length++] = detail::ToWin1251(c);
  }
  out.bytes[out.length] = '\0';
  return out;
}

}  // namespace toran::device
