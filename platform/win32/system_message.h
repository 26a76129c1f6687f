#pragma once
// The system's own text for an error code, as FormatMessage gives it, in UTF-8 and on one line.
#include <windows.h>

#include <string>

namespace toran::platform {

// "32 (The process cannot access the file because it is being used by another process.)"
std::string SystemErrorText(DWORD code);

}  // namespace toran::platform
