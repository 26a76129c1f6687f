#pragma once
// Why a program could not load toran_01_razid.dll, in words an integrator can act on: the
// system's code and text, then what to do about the usual causes.
#include <windows.h>

#include <string>

namespace toran::host {

// "cannot load toran_01_razid.dll: 126 (The specified module could not be found.); it is not
// beside this program (C:\...\bin): put toran_01_razid.dll there" and the like, for the code
// LoadLibrary left.
std::string LoadFailureText(DWORD code);

// The folder of the running program's .exe.
std::wstring ProgramFolder();

}  // namespace toran::host
