// Windows-1251 and UTF-8 through the C library's iconv, which names both code pages itself and
// so never depends on the process's locale.
#include <errno.h>
#include <iconv.h>

#include "host/text_codes.h"

namespace toran::tools {
namespace {

// The text converted, or nothing when a character has no form in the target or iconv cannot
// open the pair.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view text) {
  if (text.empty()) return std::string{};
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(text.size() * 4, '\0');  // a Windows-1251 character is at most 3 UTF-8 bytes
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* at = out.data();
  std::size_t out_left = out.size();
  const std::size_t done = iconv(cd, &in, &in_left, &at, &out_left);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace

std::string Win1251ToUtf8(std::string_view text) {
  // Every byte but 0x98 has a character; an unmapped byte becomes U+FFFD, one byte at a time.
  std::string out;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = from;
    while (end < text.size() && static_cast<unsigned char>(text[end]) != 0x98) ++end;
    out += Convert("UTF-8", "CP1251", text.substr(from, end - from)).value_or("\xEF\xBF\xBD");
    if (end < text.size()) out += "\xEF\xBF\xBD";
    from = end + 1;
  }
  return out;
}

std::optional<std::string> Utf8ToWin1251(std::string_view utf8) {
  return Convert("CP1251", "UTF-8", utf8);
}

}  // namespace toran::tools
