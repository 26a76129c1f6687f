// The shared host texts in Russian (host_texts.h).
#include "host/host_texts.h"

namespace toran::host {

using enum HostText;

// Gives the Russian wording of the same keys, in the same order and with the same argument numbers
// as the English table, since callers pass one argument list whatever the language. Only the place
// of a number in the sentence may differ. In kCapacityLines and kReportReplayReplies the count
// stands after its noun, so the noun's ending need not change between 1, 2 and 5. Words that a
// user types into a configuration, such as open, closed, lost_after or none, stay in Latin
// letters; translating them would tell the user to write a value under another name. Leading "; "
// must stay on the tails, which are joined without a separator.
const TextEntry<HostText> kHostTextsRussian[static_cast<std::size_t>(HostText::kCount)] = {
    {kUnknownSection, "неизвестный раздел {1} (ожидается [object])"},
    {kMalformedLine, "строка «{1}» не по форме (ожидается ключ = значение)"},
    {kNoKeyBeforeEquals, "строка не по форме: перед «=» нет ключа"},
    {kKeyBeforeFirstObject, "«{1}» стоит до первого [object]"},
    {kKeyGivenTwice, "«{1}» задан у этого объекта дважды"},
    {kObjectLacksKey, "у этого [object] нет «{1}»"},
    {kNumberTaken, "номер {1} уже занят объектом в строке {2}"},
    {kNoObject, "в файле нет ни одного [object]"},
    {kAddressTaken, "адрес «{1}» уже занят объектом в строке {2} на линии {3}"},
    {kPortSettingsDisagree, "настройки порта расходятся со строкой {1}: {2} против {3}"},
    {kBadValue, "неверное значение «{1}» для {2} ({3})"},
    {kBadFrameValue,
     "неверное значение «{1}» для {2} ({3}; кадры в шестнадцатеричном виде через ;)"},
    {kNameTooLong, "слишком длинное имя ({1} знаков, не больше {2} знаков Windows-1251)"},
    {kAddressTooLong, "слишком длинный адрес ({1} знаков, не больше {2})"},
    {kUnknownCheck, "неизвестный контроль «{1}» (InA ... OutC2)"},
    {kUnknownKey, "неизвестный ключ «{1}»"},
    {kAndMore, "и ещё {1}"},
    {kExpectNumberOfObject, "целое число от -32768 до 32767"},
    {kExpectPosition, "два целых числа x y от 0 до 4000"},
    {kExpectMode, "autonomous, coordinated, dispatcher, independent или от 0 до 3"},
    {kExpectThreeStates, "три состояния 0 или 1"},
    {kExpectSeconds, "секунды, больше 0"},
    {kExpectNumber, "число"},
    {kExpectCheckMode, "режим контроля: 0 обычный, 1 инверсный, 2 отключен"},
    {kExpectTamperMode, "режим датчика вскрытия: 0, 1 или 2"},
    {kExpectNumberOrNone, "число или none"},
    {kExpectFaultCode, "код неисправности от 0 до 65535"},
    {kExpectOpenOrClosed, "open или closed"},
    {kExpectCabinetLink, "ok, lost или lost_after N"},
    {kExpectReplyCount, "число ответов"},
    {kExpectFrames, "кадры в шестнадцатеричном виде через ;"},
    {kExpectShortReplies, "число ответов, затем их длина, от 1 до 19 байт (по умолчанию 12)"},
    {kExpectExchangeLog, "файл журнала обмена"},
    {kExpectMilliseconds, "миллисекунды от 1 до 60000"},
    {kLinkSerialForm, "ожидается serial ПОРТ СКОРОСТЬ [ФОРМАТ], например serial COM3 9600 8N1"},
    {kLinkBadBaud, "скорость «{1}» — не целое число от 50 до 4000000"},
    {kLinkBadFormat,
     "формат «{1}» — не биты данных от 5 до 8, чётность N, E или O, стоповые биты 1 или 2 "
     "(8N1)"},
    {kLinkTcpForm, "ожидается tcp АДРЕС:ПОРТ, например tcp 192.168.0.7:4001"},
    {kLinkBadPort, "порт «{1}» — не число от 1 до 65535"},
    {kLinkUnknownKind, "ожидается emulator, serial ПОРТ СКОРОСТЬ [ФОРМАТ] или tcp АДРЕС:ПОРТ"},
    {kHexNotHex, "«{1}» — не шестнадцатеричные цифры"},
    {kHexOddDigits,
     "число шестнадцатеричных цифр в «{1}» нечётное ({2}): байт — это две цифры (одна цифра "
     "пропущена или лишняя)"},
    {kHexNoBytes, "не заданы байты"},
    {kWhatConfiguration, "файл конфигурации"},
    {kFileIsUtf16, "файл в UTF-16, а не в UTF-8 (сохраните его в UTF-8)"},
    {kFileIsBinary, "двоичный файл, а не {1} (в нём есть нулевые байты)"},
    {kFileIsNotUtf8,
     "файл не в UTF-8 (сохраните его в UTF-8; первый байт не из UTF-8 — в этой строке)"},
    {kReportObjectLine, "строка {1}"},
    {kReportOnTheGrid, "на сетке карты"},
    {kReportNone, "нет"},
    {kReportOwnReplies, "нет: шкаф отвечает сам"},
    {kReportReplayReplies, "ответов из него: {1}, по одному разу"},
    {kCapacityNoLines,
     "пропускная способность: настоящих линий нет, все объекты — встроенные эмулируемые шкафы"},
    {kCapacityLines,
     "пропускная способность: линий {1}, объектов на них {2}; самая загруженная, {3}, по "
     "периодам опроса должна вести {4} обменов в секунду и ведёт не больше {5}"},
    {kCapacityServed, "; обслужены все объекты"},
    {kCapacityUnserved,
     "; не могут быть обслужены объекты ({1}): их очередь на линии приходит позже, чем "
     "позволяют период опроса и предел неудач (пока так, они показаны без связи): {2}"},
    {kCapacityOfLine, "{2} из {3} на {1}"},
    {kCannotLoadDll, "не удалось загрузить toran_01_razid.dll: {1}"},
    {kDllNotBeside,
     "; её нет рядом с программой ({1}): положите toran_01_razid.dll туда, как в архиве "
     "выпуска"},
    {kDllNeedsLibrary,
     "; библиотека лежит в {1}, но нет нужной ей системной библиотеки: ей нужны только "
     "kernel32, user32, gdi32, comctl32 и msvcrt"},
    {kDllNot32Bit,
     "; найденная toran_01_razid.dll — не 32-разрядная библиотека Windows (64-разрядная сборка "
     "или испорченный файл): возьмите библиотеку из архива выпуска"},
    {kDllInitFailed, "; библиотека отказалась запускаться в этом процессе"},
    {kDllNotBesideShort, "; её нет рядом с программой ({1})"},
};

}  // namespace toran::host
