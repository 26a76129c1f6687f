/*
 * Writes one host colour three ways on one line: the raw value, the same colour with red first,
 * and a name looked up in a small table.
 */
#include "host/host_colour.h"

#include <cstdio>

namespace toran::host {
namespace {

// The colours of the records' ModeColor and OutputColor, by their host values.
struct NamedColour {
  std::uint32_t host;
  const char* name;
};
constexpr NamedColour kNames[] = {
    {0x000000, "black"},  {0x00FF00, "green"}, {0xFF0000, "blue"}, {0xFFFF00, "cyan"},
    {0x00FFFF, "yellow"}, {0x0000FF, "red"},   {0x808080, "grey"}, {0xFFFFFF, "white"},
};

}  // namespace

std::string HostColourWords(std::string_view key, std::uint32_t colour) {
  const unsigned red = colour & 0xFF, green = colour >> 8 & 0xFF, blue = colour >> 16 & 0xFF;
  const char* name = "-";
  // All 32 bits are compared: 0x01FF0000 is written as #0000FF but gets no name, because its top
  // byte is not zero.
  for (const NamedColour& c : kNames)
    if (c.host == colour) name = c.name;
  char host[16], rgb[8];
  std::snprintf(host, sizeof host, "0x%06X", static_cast<unsigned>(colour));
  std::snprintf(rgb, sizeof rgb, "#%02X%02X%02X", red, green, blue);
  const std::string k(key);
  return k + "_color=" + host + " " + k + "_rgb=" + rgb + " " + k + "_colour=" + name;
}

}  // namespace toran::host
