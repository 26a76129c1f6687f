// Windows-1251 and UTF-8 through the C library's iconv, which names both code pages itself and
// so never depends on the process's locale.
#include <errno.h>
#include <iconv.h>

#include "host/text_codes.h"

namespace toran::host {
namespace {

// One conversion descriptor per direction and thread, opened at its first use (opening one
// costs far more than a short text's conversion) and closed with the thread.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (open()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool open() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// The text converted, or nothing when a character has no form in the target or iconv cannot
// open the pair.
std::optional<std::string> Convert(const Converter& converter, std::string_view text) {
  if (text.empty()) return std::string{};
  if (!converter.open()) return std::nullopt;
  iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  std::string out(text.size() * 4, '\0');  // a Windows-1251 character is at most 3 UTF-8 bytes
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* at = out.data();
  std::size_t out_left = out.size();
  const std::size_t done = iconv(converter.get(), &in, &in_left, &at, &out_left);
  if (done == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

const Converter& ToUtf8() {
  thread_local const Converter converter("UTF-8", "CP1251");
  return converter;
}

const Converter& To1251() {
  thread_local const Converter converter("CP1251", "UTF-8");
  return converter;
}

}  // namespace

std::string Win1251ToUtf8(std::string_view text) {
  // Every byte but 0x98 has a character; an unmapped byte becomes U+FFFD, one byte at a time.
  std::string out;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = from;
    while (end < text.size() && static_cast<unsigned char>(text[end]) != 0x98) ++end;
    out += Convert(ToUtf8(), text.substr(from, end - from)).value_or("\xEF\xBF\xBD");
    if (end < text.size()) out += "\xEF\xBF\xBD";
    from = end + 1;
  }
  return out;
}

std::optional<std::string> Utf8ToWin1251(std::string_view utf8) {
  return Convert(To1251(), utf8);
}

}  // namespace toran::host
