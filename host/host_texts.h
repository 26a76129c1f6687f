#pragma once
// What the shared host code says to the tools' user: the site configuration's mistakes, the
// links' and the text files' problems. One catalogue per language: host_texts_en.cpp,
// host_texts_ru.cpp. Keys, values and the names of links stay as the file writes them.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/texts.h"

namespace toran::host {

enum class HostText {
  // The site configuration (site_config.cpp).
  kUnknownSection,
  kMalformedLine,
  kNoKeyBeforeEquals,
  kKeyBeforeFirstObject,
  kKeyGivenTwice,
  kObjectLacksKey,
  kNumberTaken,
  kNoObject,
  kAddressTaken,
  kPortSettingsDisagree,
  kBadValue,
  kBadFrameValue,
  kNameTooLong,
  kAddressTooLong,
  kUnknownCheck,
  kUnknownKey,
  kAndMore,
  // What a key's value should be, in kBadValue's brackets.
  kExpectNumberOfObject,
  kExpectPosition,
  kExpectMode,
  kExpectThreeStates,
  kExpectSeconds,
  kExpectNumber,
  kExpectCheckMode,
  kExpectTamperMode,
  kExpectNumberOrNone,
  kExpectFaultCode,
  kExpectOpenOrClosed,
  kExpectCabinetLink,
  kExpectReplyCount,
  kExpectFrames,
  kExpectShortReplies,
  kExpectExchangeLog,
  kExpectMilliseconds,
  // A link (line_config.cpp).
  kLinkSerialForm,
  kLinkBadBaud,
  kLinkBadFormat,
  kLinkTcpForm,
  kLinkBadPort,
  kLinkUnknownKind,
  // Bytes in hex that are not (frame_decode.cpp's ReadHex).
  kHexNotHex,
  kHexOddDigits,
  kHexNoBytes,
  // A text file that is no UTF-8 text (text_file_check.h).
  kWhatConfiguration,
  kFileIsUtf16,
  kFileIsBinary,
  kFileIsNotUtf8,
  // The comments of the settings report (config_report.cpp); its keys and values stay as a
  // configuration writes them, so that the report reads back as one.
  kReportObjectLine,
  kReportOnTheGrid,
  kReportNone,
  kReportOwnReplies,
  kReportReplayReplies,
  // The capacity line of a site's check (line_capacity.cpp): {1} lines, {2} objects on them,
  // {3} the busiest line, {4} the exchanges a second its polls ask for, {5} what it carries.
  kCapacityNoLines,
  kCapacityLines,
  kCapacityServed,
  kCapacityUnserved,
  kCapacityOfLine,
  // Why toran_01_razid.dll did not load (win32/load_failure.cpp): {1} the system's code and
  // text, {2} the program's folder.
  kCannotLoadDll,
  kDllNotBeside,
  kDllNeedsLibrary,
  kDllNot32Bit,
  kDllInitFailed,
  kDllNotBesideShort,
  kCount
};

TORAN_TEXT_CATALOGUE(HostText, kHostTextsEnglish, kHostTextsRussian, kHostCatalogue)

}  // namespace toran::host
