#pragma once
// The calling thread's last system error, as a host program reads it around a call into the
// plug-in: GetLastError on Windows, errno elsewhere.
#include <string>

namespace toran::platform {

void ClearLastError();
// "" when there is none; else the code and the system's text for it:
// "GetLastError 32 (The process cannot access ...)", "errno 2 (No such file or directory)".
std::string LastErrorText();

}  // namespace toran::platform
