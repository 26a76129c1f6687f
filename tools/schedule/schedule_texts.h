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
  kCount
};

TORAN_TEXT_CATALOGUE(ScheduleText, kScheduleTextsEnglish, kScheduleTextsRussian, kScheduleCatalogue)

}  // namespace toran::schedule
