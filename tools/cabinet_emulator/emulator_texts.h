#pragma once
// What the cabinet emulator says to its user (its mistakes and usage on stderr and stdout), one
// catalogue per language: emulator_texts_en.cpp, emulator_texts_ru.cpp. What it serves is
// written as an exchange log, which stays English: programs read it.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/texts.h"

namespace toran::cabinet_emulator {

enum class EmulatorText {
  kUsage,
  kSeeHelp,
  kUnknownOption,
  kSecondConfiguration,
  kNeedsValue,
  kListenForm,
  kSecondsRange,
  kGapLimitRange,
  kKeyForm,
  kNoConfiguration,
  kSerialOrListen,
  kKeyNoCabinet,
  kUnexpectedFailure,
  kCount
};

TORAN_TEXT_CATALOGUE(EmulatorText, kEmulatorTextsEnglish, kEmulatorTextsRussian, kEmulatorCatalogue)

}  // namespace toran::cabinet_emulator
