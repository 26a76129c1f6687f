// The schedule tool's texts in Russian (schedule_texts.h).
#include "tools/schedule/schedule_texts.h"

namespace toran::schedule {

using enum ScheduleText;

// Has the same keys in the same order as the English table, and a new message needs an entry in
// both. The numbers in braces must keep their meaning here, since the caller passes the same
// arguments for either language, but they may move within the sentence: kSwitchingMoments puts {1}
// after the noun, which reads correctly for any number. Words the user types, such as "before",
// "sunset" or --plot, stay untranslated because the input is matched against them; "before", for
// one, is compared literally in ParseScheduleText. The "#" and newline rules for kTextHeading and
// kTextAppliesNow hold here too.
const host::TextEntry<ScheduleText> kScheduleTextsRussian[static_cast<std::size_t>(kCount)] = {
    {kUsage,
     "toran_schedule: файлы годового расписания координированного режима\n"
     "вызов: toran_schedule compile SCHEDULE.txt SCHEDULE.bin\n"
     "         текст расписания в двоичный файл\n"
     "       toran_schedule print SCHEDULE.bin [--csv|--nights]\n"
     "         файл как текст (отмечено то, что действует сейчас), по строке на запись\n"
     "         или по строке на ночь\n"
     "       toran_schedule sun RULES.txt SCHEDULE.bin [--plot OUT.svg]\n"
     "         годовой файл по солнцу для места, и его картинка\n"
     "       toran_schedule plot SCHEDULE.bin OUT.svg\n"
     "         год картинкой: по горизонтали даты, по вертикали часы ночи\n"
     "       toran_schedule moment [+SECONDS...]\n"
     "         момент года устройства сейчас или по строке на каждое смещение в секундах\n"
     "       toran_schedule --help\n"
     "Моменты даны в местном поясном (зимнем) времени года устройства (366 дней,\n"
     "29 февраля в каждом году). Тексты в UTF-8, с меткой порядка байтов или без нее.\n"
     "Коды выхода: 0 сделано; 1 файл не удалось прочитать или записать; 2 ошибка\n"
     "в командной строке или во входном файле.\n"
     "Язык: русский при русском интерфейсе пользователя, иначе английский;\n"
     "TORAN_LANGUAGE=en или ru выбирает явно.\n"},
    {kSeeHelp, "(все команды: toran_schedule --help)"},
    {kNoCommand, "не задана команда: compile, print, sun, plot или moment"},
    {kUnknownCommand, "неизвестная команда «{1}» (compile, print, sun, plot или moment)"},
    {kMomentNotSeconds, "moment {1}: не число секунд (например +60 или -3600)"},
    {kMomentTooFar, "moment {1}: больше десяти лет от текущего момента"},
    {kOneTooMany, "{1} {2}: лишний аргумент ({1} {3})"},
    {kOneListing, "{1} {2}: только один вид списка за раз"},
    {kOnePlot, "{1} {2}: только одна картинка за раз"},
    {kPlotNeedsName, "{1} {2}: дальше должно идти имя файла картинки (--plot OUT.svg)"},
    {kPrintOptions, "у print есть --csv и --nights"},
    {kSunOptions, "у sun есть --plot OUT.svg"},
    {kTakesNone, "у {1} нет параметров"},
    {kUnknownOption, "{1} {2}: неизвестный параметр ({3})"},
    {kExpected, "{1}: ожидается {1} {2}"},
    {kPlotOwnFile, "{1} --plot {2}: картинке нужен отдельный файл"},
    {kCannotRead, "{1}: не удается прочитать файл: {2}"},
    {kCannotWrite, "{1}: не удается записать файл: {2}"},
    {kSameAsInput, "это и есть входной файл: он не перезаписывается"},
    {kWarning, "{1}: предупреждение: {2}"},
    {kNotScheduleFile, "{1}: не файл расписания: {2}"},
    {kCompiled, "{1}: записей {2}, байтов {3}"},
    {kReadAt, "# {1}, прочитан в {2} года устройства"},
    {kSwitchingMoments, "моментов переключения: {1}"},
    {kPicture, "{1}: картинка года из {2}"},
    {kSunCompiled, "{1}: по солнцу на {2} год, записей {3}, байтов {4}"},
    {kUnexpectedFailure, "непредвиденный сбой"},
    {kWhatScheduleText, "текст расписания"},
    {kWhatRulesText, "текст правил"},
    {kTextExpectBefore, "ожидается «before» и три состояния выходов 0 или 1"},
    {kTextSecondBefore, "вторая строка «before»"},
    {kTextBadMoment, "неверный момент «{1}»: {2}"},
    {kTextExpectStates, "после момента ожидаются три состояния выходов 0 или 1"},
    {kTextIncreasing, "моменты должны идти по возрастанию"},
    {kWarnNoMomentAllOff, "нет ни одного момента переключения: все выходы весь год выключены"},
    {kWarnNoMomentStay,
     "нет ни одного момента переключения: выходы 1 2 3 весь год в состоянии {1}"},
    {kWarnNeverOn, "ни один выход ни разу не включается: все выходы весь год выключены"},
    {kTextHeading,
     "# Годовое расписание: моменты года устройства (29 февраля в каждом году), местное\n"
     "# поясное время и состояния выходов 1 2 3 с этого момента.\n"},
    {kTextAppliesNow, "действует сейчас"},
    {kMomentForm, "момент пишется ДД.ММ ЧЧ:ММ:СС"},
    {kMomentNoSuchMonth, "такого месяца нет"},
    {kMomentNoSuchDay, "такого дня в этом месяце нет"},
    {kMomentNoSuchTime, "такого времени суток нет"},
    {kMomentOddSecond, "расписание считает шагами по 2 секунды: возьмите чётную секунду"},
    {kRuleNoPlace, "нет правила «place ШИРОТА ДОЛГОТА»"},
    {kRuleNoOffset, "нет правила «utc_offset ЧАСЫ»: местное поясное время часов шкафа"},
    {kRuleSecond, "второе правило «{1}»"},
    {kRuleUnknown,
     "неизвестное правило «{1}» "
     "(правила: place, utc_offset, year, dusk, dawn, night, economy, except)"},
    {kRulePlaceForm, "ожидается «place ШИРОТА ДОЛГОТА» в десятичных градусах"},
    {kRuleLatitude, "широта должна быть от -90 до 90 градусов"},
    {kRuleLongitude, "долгота должна быть от -180 до 180 градусов"},
    {kRuleOffsetForm, "ожидается «utc_offset ЧАСЫ» или ЧАСЫ:МИНУТЫ, например +3 или +5:30"},
    {kRuleOffsetRange, "смещение от UTC должно быть от -12 до +14 часов"},
    {kRuleYearForm, "ожидается «year ГГГГ»"},
    {kRuleYearRange, "солнце рассчитывается только для лет с 1950 по 2100"},
    {kRuleDuskNotSunrise, "сумерки (dusk) — когда солнце заходит: «sunset», а не «sunrise»"},
    {kRuleDawnNotSunset, "рассвет (dawn) — когда солнце восходит: «sunrise», а не «sunset»"},
    {kRuleMomentForm, "ожидается «{1} {2}|civil|altitude ГРАДУСЫ [МИНУТЫ]»"},
    {kRuleAltitude, "высота солнца должна быть от -30 до 30 градусов"},
    {kRuleOffsetMinutes, "сдвиг — целое число минут, например +10 или -15"},
    {kRuleOffsetAtMost, "сдвиг должен быть не больше {1} минут в любую сторону"},
    {kRuleNightForm, "ожидается «night» и три состояния выходов 0 или 1"},
    {kRuleEconomyForm, "ожидается «economy ЧЧ:ММ ЧЧ:ММ» и три состояния выходов 0 или 1"},
    {kRuleEconomyEmpty, "окно экономии кончается там же, где начинается"},
    {kRuleExceptForm, "ожидается «except ДД.ММ[-ДД.ММ]» и «off» или «night» с тремя состояниями"},
    {kRuleRangeForward, "диапазон дат должен идти вперёд в пределах года"},
    {kRuleUnknownNear, "неизвестное правило «{1}»: может быть, «{2}»?"},
    {kRuleDecimalComma, "десятичные градусы пишутся с точкой, а не с запятой: «{1}»"},
    {kRuleNoSuchDate, "нет даты «{1}»: {2}"},
    {kTextDidYouMean, "неизвестное слово «{1}»: может быть, «{2}»?"},
    {kReasonFolder, "это папка, а не файл"},
    {kReasonReadOnly, "{1} (файл только для чтения)"},
    {kReasonNoEntry, "нет такого файла или папки"},
    {kReasonDenied, "нет доступа"},
    {kReasonReadOnlySystem, "диск только для чтения"},
    {kReasonNoSpace, "на диске нет места"},
    {kReasonNotFolder, "часть пути — не папка"},
    {kReasonBusy, "файл занят"},
    {kFileShort, "короче своего 4-байтового смещения таблицы"},
    {kFileTableBeyond, "смещение таблицы указывает за конец файла"},
    {kFileNoRecord0, "нет записи состояния 0"},
    {kFileTableEnds, "таблица кончается за концом файла"},
    {kFileRecordBeyond, "строка таблицы {1} ссылается на запись {2} за концом файла"},
    {kFileNeverApplies, "строка таблицы {1} начинается после конца года и не действует"},
    {kNightsHeading,
     "# Строка на ночь, от полудня до полудня (12:00 по часам), под датой ее вечера. В строке -\n"
     "# переключения: слово, время и состояния выходов 1 2 3 с этого момента:\n"
     "#   on       свет включается\n"
     "#   economy  часть выходов выключается, ни один не включается\n"
     "#   back     выходы снова включаются, ни один не выключается\n"
     "#   change   одни выходы выключаются, другие включаются\n"
     "#   off      все выходы выключаются (состояний после него нет)\n"
     "#   lit      в 12:00:00 свет еще горит (полярная ночь): ночь идет без перерыва\n"
     "#   unlit    в эту ночь свет не включается (белая ночь, полярный день, исключение)\n"},
    {kPlotOutput, "выход"},
    {kPlotDusk, "сумерки"},
    {kPlotDawn, "рассвет"},
    {kPlotEconomy, "экономия"},
    {kPlotExceptions, "ночи-исключения"},
    {kPlotCaption,
     "Столбец на ночь года устройства (366 дней): внизу полдень, в середине полночь, вверху "
     "полдень следующего дня; закрашено, когда выход включен. Местное поясное время."},
    {kPlotSunSubtitle, "place {1} {2}, utc_offset {3}, солнце {4} года"},
};

}  // namespace toran::schedule
