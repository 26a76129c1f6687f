/*
 * Clears the calling thread's last-error code and later words it, giving an empty string for 0.
 */
#include <windows.h>

#include "platform/last_error.h"
#include "platform/win32/system_message.h"

namespace toran::platform {

void ClearLastError() {
  SetLastError(0);
}

std::string LastErrorText() {
  const DWORD error = GetLastError();
  return error == 0 ? std::string() : "GetLastError " + SystemErrorText(error);
}

}  // namespace toran::platform
