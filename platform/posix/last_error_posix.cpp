/*
 * Clears errno and later words it, giving an empty string for 0.
 */
#include <cerrno>
#include <cstring>

#include "platform/last_error.h"

namespace toran::platform {

void ClearLastError() {
  errno = 0;
}

std::string LastErrorText() {
  // Copied first, because building the text may itself change errno.
  const int e = errno;
  return e == 0 ? std::string() : "errno " + std::to_string(e) + " (" + std::strerror(e) + ")";
}

}  // namespace toran::platform
