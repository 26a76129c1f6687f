// The host simulator's texts in Russian (sim_texts.h).
#include "tools/host_simulator/sim_texts.h"

namespace toran::host_simulator {

using enum SimText;

// Has the same keys and the same placeholders as the English table, since the callers pass their
// arguments without knowing the language. The number ties a placeholder to its argument, not its
// place, so a sentence may move it: kCheckDone begins with {1} in English and has it after
// "объектов:" here. Option names and forms such as SECONDS:NUMBER:KEY stay untranslated because
// they show what is typed. In kFileNotSaved {2} follows {1} without a space, so its filling must
// bring one, as kNoReasonGiven does.
const host::TextEntry<SimText> kSimTextsRussian[static_cast<std::size_t>(SimText::kCount)] = {
    {kUsage,
     "вызов: host_simulator CONFIG [--out DIR] [--seconds N] [--window NUMBER]\n"
     "                      [--tile-flag 0|1] [--tick MS] [--texts]\n"
     "                      [--key SECONDS:NUMBER:KEY]... [--frame SECONDS:NUMBER:HEX]...\n"
     "                      [--click SECONDS:NUMBER:TEXT]...\n"
     "       host_simulator --check CONFIG\n"
     "       host_simulator decode [--through-plugin] [--mode M] [--outputs 101] HEX...\n"
     "       host_simulator --help\n"
     "  CONFIG — файл конфигурации, NUMBER — номер объекта, SECONDS — секунды от начала\n"
     "  прогона, KEY — клавиша, HEX — байты в шестнадцатеричном виде, TEXT — надпись\n"
     "  --out DIR        папка для журнала обмена, итогов и картинок (по умолчанию .)\n"
     "  --seconds N      работать N секунд (от 0,1 до 86400) без окна, затем сохранить\n"
     "                   картинки и итоги\n"
     "  --window NUMBER  через 1,5 с открыть окно управления этого объекта\n"
     "  --tile-flag 0|1  флаг GetPicture (по умолчанию 1: тревоги на квадрате состояния)\n"
     "  --tick MS        как часто каждому объекту предлагается отправка (от 10 до 10000 мс,\n"
     "                   по умолчанию 100)\n"
     "  --texts          вывести с итогами 24 текста GetParam каждого объекта\n"
     "  --key S:N:K      нажать клавишу K через S секунд, выбрав объект N; клавиши: F "
     "неисправность,\n"
     "                   T вскрытие двери, C отказ контроля фазы, L связь, R повторный\n"
     "                   опрос, G испорченный ответ, H укороченный ответ, A ответ другого\n"
     "                   шкафа, D запоздавший ответ, S сохранить карту\n"
     "  --frame S:N:HEX  шкаф объекта N через S секунд отвечает на следующий запрос этими\n"
     "                   байтами\n"
     "  --click S:N:TEXT через S секунд нажать настоящим вводом элемент с надписью TEXT\n"
     "                   (например Выход 2) или выбрать пункт TEXT списка режимов (например\n"
     "                   диспетчерское) в окне управления объекта N (его открывает --window\n"
     "                   через 1,5 с); TEXT, которого в окне нет, останавливает прогон\n"
     "                   при открытии окна\n"
     "  --check CONFIG   проверить конфигурацию, вывести настройки каждого объекта, ничего\n"
     "                   не запускать\n"
     "  decode HEX...    разобрать кадр запроса или ответа (байты через пробел или дефис,\n"
     "                   с 0x или без, или строка журнала обмена); --through-plugin передает\n"
     "                   ответ в ConvertToIn на новой записи с заданным режимом --mode M и\n"
     "                   выходами --outputs 101\n"
     "коды выхода: 0 сделано; 1 работа не удалась (DLL, окно карты, папка вывода);\n"
     "             2 ошибка в командной строке или в конфигурации\n"
     "язык: русский при русском интерфейсе пользователя, иначе английский;\n"
     "      TORAN_LANGUAGE=en или ru выбирает явно\n"},
    {kSeeHelp, "(все параметры: host_simulator --help)"},
    {kConfigurationHasErrors, "в конфигурации есть ошибки; ничего не запущено"},
    {kCheckDone, "объектов: {1}, ошибок нет"},
    {kOutIsAFile,
     "--out {1}: это файл, а не папка (укажите папку для журнала, итогов и картинок; если ее "
     "нет, она будет создана)"},
    {kOutCannotMake, "--out {1}: не удается создать папку: {2}"},
    {kNoExport, "в DLL нет экспорта {1}; то, что от него зависит, пропускается"},
    {kUnexpectedFailure, "непредвиденный сбой"},
    {kNeedsValue, "{1}: нужно значение ({2})"},
    {kWhatFolder, "папка"},
    {kWhatSeconds, "секунды от 0,1 до 86400"},
    {kWhatObjectNumber, "номер объекта, от -32768 до 32767"},
    {kWhatTileFlag, "0 или 1"},
    {kWhatTick, "миллисекунды от 10 до 10000"},
    {kWhatMode, "заданный режим, от 0 до 3"},
    {kWhatOutputs, "три состояния, например 101"},
    {kNotWholeNumber, "{1} {2}: не целое число"},
    {kNotNumber, "{1} {2}: не число"},
    {kOutOfRange, "{1} {2}: вне допустимых пределов ({3})"},
    {kUnknownOption, "{1}: неизвестный параметр"},
    {kSecondConfiguration, "{1}: вторая конфигурация (читается одна: {2})"},
    {kKeyNotForm, "--key {1}: не в виде SECONDS:NUMBER:KEY"},
    {kKeyBadTime, "--key {1}: время не в секундах от 0 до 86400"},
    {kKeyBadNumber, "--key {1}: номер объекта не целое число от -32768 до 32767"},
    {kKeyBadKey, "--key {1}: клавиша не из F T C L R G H A D S"},
    {kFrameNotForm, "--frame {1}: не в виде SECONDS:NUMBER:HEX"},
    {kClickNotForm,
     "--click {1}: не в виде SECONDS:NUMBER:TEXT (надпись элемента, например Выход 2)"},
    {kClickTooEarly,
     "--click {1}: окно управления открывается через {2} с после начала; нажатие должно быть "
     "позже"},
    {kOutputsNotForm, "--outputs {1}: не три состояния 0 или 1, например 101"},
    {kUnknownDecodeOption, "{1}: у decode нет такого параметра"},
    {kDecodeNoBytes, "decode: не заданы байты"},
    {kNoConfiguration, "не задан файл конфигурации"},
    {kWindowNoObject, "--window {1}: нет объекта с таким номером"},
    {kKeyNoObject, "--key {1}: нет объекта с номером {2}"},
    {kFrameNoObject, "--frame {1}: нет объекта с номером {2}"},
    {kClickNeedsWindow,
     "--click {1}: для нажатий нужно открытое окно управления объекта (--window {2})"},
    {kWindowTitle, "Имитатор диспетчерской программы: шкафы ТОРАН-1"},
    {kKeyHelp1,
     "Клавиши для выбранного шкафа: F неисправность, T вскрытие, C контроль, L связь, "
     "R опрос, G порча,"},
    {kKeyHelp2,
     "H короткий ответ, A чужой шкаф, D опоздание; Enter окно управления, S сохранить карту, "
     "Tab далее"},
    {kSelected, "Выбран объект {1}"},
    {kNoControlWindow, "Окно управления не открылось: см. журнал обмена"},
    {kMapSaved, "Карта сохранена в map.bmp"},
    {kFileNotSaved, "не удалось сохранить {1}{2}"},
    {kRunStopped, "прогон остановлен"},
    {kCannotMakeBitmap, "не удается создать растр карты ({1} x {2}): {3}"},
    {kCannotCreateWindow,
     "не удается создать окно карты{1}; ему нужен дисплей, и при прогоне с --seconds тоже (под "
     "Wine: X-сервер в DISPLAY, например Xvfb :1 и DISPLAY=:1; в Windows: сеанс рабочего стола, "
     "а не служба)"},
    {kNoReasonGiven, " (причина не сообщена)"},
    {kSummaryObject, "{1}: {2}, выходы {3} (задано {4}, в шкафу {5}), {6}, {7}; {8}"},
    {kSummaryCounts, "запросов {1}, ответов принято {2}, отклонено {3}, без ответа {4}"},
    {kSummaryInAll, "Всего: {1}"},
    {kSummaryNoExport, "В DLL нет экспорта {1}"},
    {kNoAlarms, "тревог нет"},
    {kAlarms, "тревоги: {1}"},
    {kAlarmFault, "неисправность"},
    {kAlarmTamper, "вскрытие"},
    {kAlarmCheck, "проверка {1}"},
    {kClickNamesNothing,
     "{1}: в окне управления {2} нет ни элемента, ни пункта списка режимов «{3}» (элементы "
     "окна: {4}; список режимов: {5})"},
};

}  // namespace toran::host_simulator
