// describe_device's texts in Russian (describe_texts.h).
#include "tools/describe/describe_texts.h"

namespace toran::describe {

using enum DescribeText;

// Holds the Russian wording for Describe, with the placeholders numbered as in the English table.
// kPack puts the count after a colon, so the noun need not agree with the number. The two
// visibility words have 5 letters, which are 10 bytes in UTF-8; Padded counts characters and adds
// 3 spaces to reach the column's 8.
const host::TextEntry<DescribeText>
    kDescribeTextsRussian[static_cast<std::size_t>(DescribeText::kCount)] = {
        {kUsage,
         "вызов: describe_device [--help]\n"
         "  загружает toran_01_razid.dll из папки программы или по пути поиска библиотек и\n"
         "  выводит текст типа устройства, его пакет, внешний параметр и 24 параметра с их\n"
         "  видимостью, как их дают функции описания\n"
         "коды выхода: 0 сделано; 1 библиотеку не удалось загрузить или в ней нет нужной\n"
         "             функции; 2 ошибка в командной строке\n"
         "язык: русский при русском интерфейсе пользователя, иначе английский;\n"
         "      TORAN_LANGUAGE=en или ru выбирает явно\n"},
        {kUnknownArgument, "{1}: неизвестный аргумент"},
        {kNoExport, "в библиотеке нет функции {1}"},
        {kDeviceType, "Тип устройства: {1}"},
        {kExternalParameter, "Внешний параметр {1}: {2}"},
        {kPack, "Пакет {1}: {2}, параметров: {3}"},
        {kVisible, "виден"},
        {kHidden, "скрыт"},
};

}  // namespace toran::describe
