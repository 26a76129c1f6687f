#pragma once
// A client's text (a topic, a request's name) for one log line: at most `most` bytes, each
// control character as "?", so that nothing a client sends can break the line.
#include <cstddef>
#include <string>
#include <string_view>

namespace toran::gateway::mqtt {

inline std::string Printable(std::string_view text, std::size_t most = 200) {
  std::string out(text.substr(0, most));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

}  // namespace toran::gateway::mqtt
