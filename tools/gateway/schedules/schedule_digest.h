#pragma once
// The digest by which a schedule in force is named: SHA-256 of the file's bytes in lower-case
// hex, as sha256sum prints it, so that an integrator can check a file against it.
#include <cstdint>
#include <span>
#include <string>

namespace toran::gateway::schedules {

std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace toran::gateway::schedules
