#pragma once
// What the MQTT client keeps of each message it published, instead of the message: the first
// 64 bits of its SHA-256 (OpenSSL's libcrypto). Two different states share a digest with a
// chance of 2^-64 (one in 1.8e19 changes; a city's 7,000 a second would meet one in some
// eighty million years); nor can a cabinet's replies make one on purpose, since the gateway
// writes its own counts and times into each state. If one came, that state would wait for
// the cabinet's next change (every exchange changes its counts) or the next connection, which
// publishes every state.
#include <cstdint>
#include <optional>
#include <string_view>

namespace toran::gateway::mqtt {

// Nothing when the library cannot compute it (out of memory): the caller publishes then.
std::optional<std::uint64_t> StateDigest(std::string_view message);

}  // namespace toran::gateway::mqtt
