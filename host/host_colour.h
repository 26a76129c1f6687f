#pragma once
// A colour of the host's records written so that it cannot be misread. The host keeps colours
// as 0x00BBGGRR (GDI's COLORREF): 0xFF0000 is blue there, though a reader used to #RRGGBB takes
// it for red. Platform-neutral.
#include <cstdint>
#include <string>

namespace toran::host {

// "0xFF0000 (host 0x00BBGGRR; #0000FF blue)": the host's value, then the colour as #RRGGBB and
// its name when it is one of the colours the plug-in gives (without a name otherwise).
std::string HostColourText(std::uint32_t colour);

}  // namespace toran::host
