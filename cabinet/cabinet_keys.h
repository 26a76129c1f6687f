#pragma once
// The dispatcher's keys that tell an emulated cabinet what to do, shared by the host simulator's
// map window and the standalone emulator's controls: F fault code on/off, T tamper contact
// open/closed, C failed phase checks on/off, L link lost/back, R the next reply asks for a
// repoll, G the next reply is garbled on the line, H it is cut short, A it comes from another
// cabinet, D it comes late (after the next request).
#include <cstdint>
#include <optional>
#include <string>

#include "cabinet/cabinet_model.h"

namespace toran::cabinet {

inline constexpr char kCabinetKeys[] = "FTCLRGHAD";

// Applies the key to the cabinet's behaviour; configured gives the fault code and failed
// checks a key brings in (fault 5 and OutA1 when none are configured), number is the
// cabinet's object number. Returns what was done, in words, or nothing for another key.
std::optional<std::string> TellCabinet(CabinetBehaviour& told, const CabinetBehaviour& configured,
                                       std::int16_t number, char key);

}  // namespace toran::cabinet
