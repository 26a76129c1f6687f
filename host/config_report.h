#pragma once
// An object's effective settings, every one of them with its default filled in, written in the
// configuration's own "key = value" form, for host_simulator --check. Platform-neutral.
#include <string>
#include <vector>

#include "host/site_config.h"

namespace toran::host {

// schedule_shown: the schedule file as the simulator resolved it (empty: none).
std::string SettingsText(const ObjectConfig& object, const std::string& schedule_shown);

// The sections a program passed over, one comment line each with who reads them.
std::string PassedOverText(const std::vector<PassedSection>& passed);

}  // namespace toran::host
