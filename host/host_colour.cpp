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

std::string HostColourText(std::uint32_t colour) {
  const unsigned red = colour & 0xFF, green = colour >> 8 & 0xFF, blue = colour >> 16 & 0xFF;
  char text[64];
  std::snprintf(text, sizeof text, "0x%06X (host 0x00BBGGRR; #%02X%02X%02X",
                static_cast<unsigned>(colour), red, green, blue);
  std::string out = text;
  for (const NamedColour& c : kNames)
    if (c.host == colour) out.append(" ").append(c.name);
  return out + ")";
}

}  // namespace toran::host
