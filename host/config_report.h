#pragma once
// An object's effective settings, every one of them with its default filled in, written in the
// configuration's own "key = value" form, for host_simulator --check. Platform-neutral.
#include <string>

#include "host/site_config.h"

namespace toran::host {

// schedule_shown: the schedule file as the simulator resolved it (empty: none).
std::string SettingsText(const ObjectConfig& object, const std::string& schedule_shown);

}  // namespace toran::host
