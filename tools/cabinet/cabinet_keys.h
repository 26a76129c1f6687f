#pragma once
// The dispatcher's keys that tell an emulated cabinet what to do, shared by the host simulator's
// map window and the standalone emulator's controls: F fault code on/off, T tamper contact
// open/closed, C a failed phase check on/off, L link lost/back, R the next reply asks for a
// repoll, G the next reply is garbled on the line.
#include <optional>
#include <string>

#include "tools/cabinet/cabinet_emulator.h"

namespace toran::tools {

inline constexpr const char* kCabinetKeys = "FTCLRG";

// Applies the key to the cabinet's behaviour; configured gives the fault code and failed
// checks a key brings in (fault 5 and OutA1 when none are configured). Returns what was done,
// in words, or nothing for a key that is none of these.
std::optional<std::string> TellCabinet(CabinetBehaviour& told, const CabinetBehaviour& configured,
                                       char key);

}  // namespace toran::tools
