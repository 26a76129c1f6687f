#pragma once
// What the host simulator says to its user (stderr, the summary on stdout, the map window), one
// catalogue per language: sim_texts_en.cpp, sim_texts_ru.cpp. The exchange log and summary.txt
// are not said here: programs read them, and they stay English.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/texts.h"

namespace toran::host_simulator {

enum class SimText {
  kUsage,
  kSeeHelp,
  kConfigurationHasErrors,
  kCheckDone,
  kOutIsAFile,
  kOutCannotMake,
  kNoExport,
  kUnexpectedFailure,
  kNeedsValue,
  kWhatFolder,
  kWhatSeconds,
  kWhatObjectNumber,
  kWhatTileFlag,
  kWhatTick,
  kWhatMode,
  kWhatOutputs,
  kNotWholeNumber,
  kNotNumber,
  kOutOfRange,
  kUnknownOption,
  kSecondConfiguration,
  kKeyNotForm,
  kKeyBadTime,
  kKeyBadNumber,
  kKeyBadKey,
  kFrameNotForm,
  kClickNotForm,
  kClickTooEarly,
  kOutputsNotForm,
  kUnknownDecodeOption,
  kDecodeNoBytes,
  kNoConfiguration,
  kWindowNoObject,
  kKeyNoObject,
  kFrameNoObject,
  kClickNeedsWindow,
  kWindowTitle,
  kKeyHelp1,
  kKeyHelp2,
  kSelected,
  kNoControlWindow,
  kMapSaved,
  kFileNotSaved,
  kRunStopped,
  kCannotMakeBitmap,
  kCannotCreateWindow,
  kNoReasonGiven,
  kSummaryObject,
  kSummaryCounts,
  kSummaryInAll,
  kSummaryNoExport,
  kNoAlarms,
  kAlarms,
  kAlarmFault,
  kAlarmTamper,
  kAlarmCheck,
  kClickNamesNothing,
  kCount
};

TORAN_TEXT_CATALOGUE(SimText, kSimTextsEnglish, kSimTextsRussian, kSimCatalogue)

}  // namespace toran::host_simulator
