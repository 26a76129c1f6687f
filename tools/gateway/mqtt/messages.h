#pragma once
// What the gateway publishes, as text: a cabinet's state (JSON, UTF-8) and a link's status.
//   {"number": 2, "name": "Парк Победы", "online": true, "mode_color": "#00FFFF",
//    "last_exchange": "2025-06-15T12:00:03.250+03:00", "requests": 41, "replies": 40,
//    "parameters": {"time": {"value": 45823.500034722, "alarm": false, "text": "..."}, ...}}
// Values as the records hold them (-1 where a record holds "no value"); a value that is not a
// number (NaN, an infinity) is null.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "tools/gateway/site.h"

namespace toran::gateway::mqtt {

// The UTC offset in minutes, east positive, in force at a local wall-clock reading; nothing
// when it cannot be told.
using LocalOffset = std::function<std::optional<int>(std::chrono::sys_seconds local)>;

// The parameters' keys in the state, by index piTime (0) .. piTamper (23): "time", "fault",
// "mode", "out1" ... "set_out3", "tamper"; empty outside 0 to 23.
const char* ParamKey(int index);

// A host date-time (a local wall-clock reading) as ISO 8601 with milliseconds and the zone's
// offset, "2025-06-15T12:00:03.250+03:00". Nothing for the values up to 1.0 (0.0 and 1.0 are
// the host's marks "at once" and "repoll", no moments), NaN, infinities, years outside 1 to
// 9999, or an offset that cannot be told.
std::optional<std::string> IsoLocalTime(double date_time, const LocalOffset& offset);

// The host's colour 0x00BBGGRR as "#RRGGBB".
std::string ColourText(std::uint32_t colour);

// The retained state of a cabinet; last_exchange null when IsoLocalTime gives nothing. The
// bytes nlohmann-json's dump gives (UTF-8 kept, a text that is not UTF-8 with U+FFFD where it
// breaks), written straight into out, whose memory is kept from state to state.
void WriteState(const CabinetSnapshot& cabinet, const LocalOffset& offset, std::string* out);
std::string StateMessage(const CabinetSnapshot& cabinet, const LocalOffset& offset);

// "online" or "offline".
const char* StatusMessage(bool online);

}  // namespace toran::gateway::mqtt
