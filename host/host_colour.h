#pragma once
// A colour of the host's records written so that it cannot be misread. The host keeps colours
// as 0x00BBGGRR (GDI's COLORREF): 0xFF0000 is blue there, though a reader used to #RRGGBB takes
// it for red. Platform-neutral.
#include <cstdint>
#include <string>
#include <string_view>

namespace toran::host {

// Three key=value words without spaces, for lines that programs split on spaces:
// "mode_color=0xFF0000 mode_rgb=#0000FF mode_colour=blue" for the key "mode": the host's value
// (every bit of it), the colour as #RRGGBB, and its name when it is one of the colours the
// plug-in gives ("-" otherwise).
std::string HostColourWords(std::string_view key, std::uint32_t colour);

}  // namespace toran::host
