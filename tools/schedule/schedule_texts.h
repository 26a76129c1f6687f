#pragma once
// What the schedule tool says to its user (its messages, usage and print headers), one
// catalogue per language: schedule_texts_en.cpp, schedule_texts_ru.cpp. The listings' own
// columns and the CSV stay as they are: programs read them.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/texts.h"

namespace toran::schedule {

enum class ScheduleText {
  kUsage,
  kSeeHelp,
  kNoCommand,
  kUnknownCommand,
  kMomentNotSeconds,
  kMomentTooFar,
  kOneTooMany,
  kOneListing,
  kOnePlot,
  kPlotNeedsName,
  kPrintOptions,
  kSunOptions,
  kTakesNone,
  kUnknownOption,
  kExpected,
  kPlotOwnFile,
  kCannotRead,
  kCannotWrite,
  kSameAsInput,
  kWarning,
  kNotScheduleFile,
  kCompiled,
  kReadAt,
  kSwitchingMoments,
  kPicture,
  kSunCompiled,
  kUnexpectedFailure,
  kWhatScheduleText,
  kWhatRulesText,
  // Mistakes in a schedule text (schedule_text.cpp) and its warnings.
  kTextExpectBefore,
  kTextSecondBefore,
  kTextBadMoment,
  kTextExpectStates,
  kTextIncreasing,
  kWarnNoMomentAllOff,
  kWarnNoMomentStay,
  kWarnNeverOn,
  kTextHeading,
  kTextAppliesNow,
  kMomentForm,
  kMomentNoSuchMonth,
  kMomentNoSuchDay,
  kMomentNoSuchTime,
  kMomentOddSecond,
  // Mistakes in a rules text (sun/sun_rules.cpp).
  kRuleNoPlace,
  kRuleNoOffset,
  kRuleSecond,
  kRuleUnknown,
  kRulePlaceForm,
  kRuleLatitude,
  kRuleLongitude,
  kRuleOffsetForm,
  kRuleOffsetRange,
  kRuleYearForm,
  kRuleYearRange,
  kRuleDuskNotSunrise,
  kRuleDawnNotSunset,
  kRuleMomentForm,
  kRuleAltitude,
  kRuleOffsetMinutes,
  kRuleOffsetAtMost,
  kRuleNightForm,
  kRuleEconomyForm,
  kRuleEconomyEmpty,
  kRuleExceptForm,
  kRuleRangeForward,
  kRuleUnknownNear,
  kRuleDecimalComma,
  kRuleNoSuchDate,
  kTextDidYouMean,
  // Why a file cannot be read or written (tool_files.cpp): ours, and the system's commonest
  // reasons in the user's language (the English ones are the C library's own words).
  kReasonFolder,
  kReasonReadOnly,
  kReasonNoEntry,
  kReasonDenied,
  kReasonReadOnlySystem,
  kReasonNoSpace,
  kReasonNotFolder,
  kReasonBusy,
  // Why a file is no schedule file, and its entries that never apply (print).
  kFileShort,
  kFileTableBeyond,
  kFileNoRecord0,
  kFileTableEnds,
  kFileRecordBeyond,
  kFileNeverApplies,
  // The nights listing's heading, and the SVG pictures' words.
  kNightsHeading,
  kPlotOutput,
  kPlotDusk,
  kPlotDawn,
  kPlotEconomy,
  kPlotExceptions,
  kPlotCaption,
  kPlotSunSubtitle,
  kCount
};

TORAN_TEXT_CATALOGUE(ScheduleText, kScheduleTextsEnglish, kScheduleTextsRussian, kScheduleCatalogue)

}  // namespace toran::schedule
