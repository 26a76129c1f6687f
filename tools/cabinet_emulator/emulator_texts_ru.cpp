// The cabinet emulator's texts in Russian (emulator_texts.h).
#include "tools/cabinet_emulator/emulator_texts.h"

namespace toran::cabinet_emulator {

using enum EmulatorText;

// Gives the same messages in Russian, entry for entry in the enum's order, so a text added to the
// English table needs its counterpart here. The placeholders keep their meaning across the
// languages, because one call supplies the values for both: in kSecondConfiguration {1} is the
// refused name and {2} the one already read. Option names, the key letters and "quit" stay in
// Latin letters, since they are what the user has to type. The limits, such as 1 to 60000 ms, are
// plain words of the text, so a changed limit has to be written anew in both tables.
const host::TextEntry<EmulatorText> kEmulatorTextsRussian[static_cast<std::size_t>(kCount)] = {
    {kUsage,
     "вызов: cabinet_emulator CONFIG --serial PORT [--baud N] [--format 8N1] [параметры]\n"
     "       cabinet_emulator CONFIG --listen tcp:[HOST:]PORT [параметры]\n"
     "       cabinet_emulator --help\n"
     "параметры: --key SECONDS:NUMBER:KEY (через SECONDS секунд клавиша KEY шкафу объекта\n"
     "             NUMBER; KEY одна из F T C L R G H A D; можно повторять)\n"
     "           --seconds N (время работы; по умолчанию до \"quit\" или сигнала)\n"
     "           --gap-limit MS (пауза, обрывающая незаконченный запрос; по умолчанию 200)\n"
     "           --paced (ответы в последовательный порт со скоростью его линии, после\n"
     "                    времени их запросов: для псевдотерминала, передающего байты сразу)\n"
     "команды со стандартного ввода: KEY [NUMBER], quit\n"
     "коды выхода: 0 сделано; 1 работа не удалась (не удается слушать TCP-порт);\n"
     "             2 ошибка в командной строке или в конфигурации\n"
     "язык: русский при русском интерфейсе пользователя, иначе английский;\n"
     "      TORAN_LANGUAGE=en или ru выбирает явно (журнал обмена всегда на английском)\n"},
    {kSeeHelp, "(все параметры: cabinet_emulator --help)"},
    {kUnknownOption, "{1}: неизвестный параметр"},
    {kSecondConfiguration, "{1}: вторая конфигурация (читается одна: {2})"},
    {kNeedsValue, "{1}: нужно значение"},
    {kListenForm, "--listen {1}: ожидается tcp:ПОРТ или tcp:УЗЕЛ:ПОРТ"},
    {kSecondsRange, "--seconds {1}: не число секунд от 0,1 до 864000"},
    {kGapLimitRange, "--gap-limit {1}: не от 1 до 60000 мс"},
    {kKeyForm, "--key {1}: ожидается SECONDS:NUMBER:KEY, KEY одна из {2}"},
    {kNoConfiguration, "не задана конфигурация"},
    {kSerialOrListen, "задайте либо --serial, либо --listen"},
    {kKeyNoCabinet, "--key: нет шкафа с номером объекта {1}"},
    {kUnexpectedFailure, "непредвиденный сбой"},
};

}  // namespace toran::cabinet_emulator
