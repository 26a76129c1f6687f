#pragma once
// The system's reason for a failed line operation, in UTF-8 for the logs: on Windows the
// system's own message for the code (in the user's language), elsewhere the C library's.
#include <string>
#include <system_error>

namespace toran::host {

std::string SystemReason(const std::error_code& ec);

}  // namespace toran::host
