#pragma once
// The tools read their text files as UTF-8, the way Notepad saves "UTF-8" (with or without a
// byte-order mark). A file of another kind is told in one line, never line by line with its
// bytes: a binary file, UTF-16 (Notepad's "Unicode"), or a single-byte code page such as
// Windows-1251, with the hint to save it as UTF-8.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "host/host_texts.h"

namespace toran::host {

// Where the bytes stop being UTF-8 text: npos when they all are.
inline std::size_t FirstNonUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF)
      extra = 1, c = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
      extra = 2, c = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
      extra = 3, c = lead & 0x07;
    else
      return i;
    if (i + extra >= s.size()) return i;  // the sequence is cut off by the end
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return i;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are no UTF-8.
    if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (extra == 3 && (c < 0x10000 || c > 0x10FFFF)))
      return i;
    i += extra + 1;
  }
  return std::string_view::npos;
}

struct CheckedText {
  std::string_view text;  // the text without its byte-order mark, when it is UTF-8
  std::string problem;    // not empty when the file is no UTF-8 text: what it is instead
  HostText problem_id = HostText::kCount;  // the same as the catalogue's id ({1}: `what`)
  int line = 0;           // the problem's line (1-based), 0 when it concerns the whole file
};

// bytes as a UTF-8 text. `what` names the text the tool expected ("a configuration"), in the
// user's language, as the problem is.
inline CheckedText CheckUtf8Text(std::string_view bytes, std::string_view what) {
  CheckedText out;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);  // a UTF-8 byte-order mark
  // UTF-16 has a mark of its own (Notepad always writes one) or, without one, zero bytes on
  // one side of its characters only: beside each Latin letter, digit and space.
  const bool utf16_mark = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  std::size_t zeros[2] = {0, 0};  // at even and at odd offsets
  for (std::size_t i = 0; i < bytes.size(); ++i) zeros[i % 2] += bytes[i] == '\0' ? 1u : 0u;
  const bool one_sided = bytes.size() % 2 == 0 && std::min(zeros[0], zeros[1]) == 0 &&
                         std::max(zeros[0], zeros[1]) > 0 &&
                         std::max(zeros[0], zeros[1]) * 8 >= bytes.size();
  if (utf16_mark || one_sided) {
    out.problem_id = HostText::kFileIsUtf16;
    out.problem = Say(out.problem_id);
    return out;
  }
  if (zeros[0] + zeros[1] > 0) {
    out.problem_id = HostText::kFileIsBinary;
    out.problem = Say(out.problem_id, {what});
    return out;
  }
  if (const std::size_t bad = FirstNonUtf8(bytes); bad != std::string_view::npos) {
    out.line = static_cast<int>(std::count(bytes.begin(), bytes.begin() + bad, '\n')) + 1;
    out.problem_id = HostText::kFileIsNotUtf8;
    out.problem = Say(out.problem_id);
    return out;
  }
  out.text = bytes;
  return out;
}

}  // namespace toran::host
