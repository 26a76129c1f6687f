#pragma once
// The texts of the parameter values and of the map tile as the host must receive them, written
// out as Windows-1251 bytes (not taken from the plug-in's constants), so that one wrong byte
// fails a test.

namespace expected {

inline constexpr const char* kNoErrors = "\xCE\xF8\xE8\xE1\xEE\xEA \xED\xE5\xF2";  // Ошибок нет
inline constexpr const char* kNoLink = "\xCD\xE5\xF2 \xF1\xE2\xFF\xE7\xE8!";  // Нет связи!
// Ошибка в плане!
inline constexpr const char* kPlanError = "\xCE\xF8\xE8\xE1\xEA\xE0 \xE2 \xEF\xEB\xE0\xED\xE5!";
inline constexpr const char* kTampered = "\xC2\xF1\xEA\xF0\xFB\xF2\xE8\xE5!";  // Вскрытие!
// Ошибка счетчика!
inline constexpr const char* kMeterError =
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xF1\xF7\xE5\xF2\xF7\xE8\xEA\xE0!";
// Ошибка питания!
inline constexpr const char* kPowerError = "\xCE\xF8\xE8\xE1\xEA\xE0 \xEF\xE8\xF2\xE0\xED\xE8\xFF!";
// Неизвестная ошибка
inline constexpr const char* kUnknownError =
    "\xCD\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xED\xE0\xFF \xEE\xF8\xE8\xE1\xEA\xE0";
// Автономное управление
inline constexpr const char* kAutonomous =
    "\xC0\xE2\xF2\xEE\xED\xEE\xEC\xED\xEE\xE5 \xF3\xEF\xF0\xE0\xE2\xEB\xE5\xED\xE8\xE5";
// Координир. управление
inline constexpr const char* kCoordinated =
    "\xCA\xEE\xEE\xF0\xE4\xE8\xED\xE8\xF0. \xF3\xEF\xF0\xE0\xE2\xEB\xE5\xED\xE8\xE5";
// Диспетчерское управл.
inline constexpr const char* kDispatcher =
    "\xC4\xE8\xF1\xEF\xE5\xF2\xF7\xE5\xF0\xF1\xEA\xEE\xE5 \xF3\xEF\xF0\xE0\xE2\xEB.";
// Независимое управление
inline constexpr const char* kIndependent =
    "\xCD\xE5\xE7\xE0\xE2\xE8\xF1\xE8\xEC\xEE\xE5 \xF3\xEF\xF0\xE0\xE2\xEB\xE5\xED\xE8\xE5";
// Неизвестное управление
inline constexpr const char* kUnknownMode =
    "\xCD\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xED\xEE\xE5 \xF3\xEF\xF0\xE0\xE2\xEB\xE5\xED\xE8\xE5";
inline constexpr const char* kNotChanged = "\xCD\xE5 \xEC\xE5\xED\xFF\xEB\xF1\xFF";  // Не менялся
// Установить локальный
inline constexpr const char* kSetLocal =
    "\xD3\xF1\xF2\xE0\xED\xEE\xE2\xE8\xF2\xFC \xEB\xEE\xEA\xE0\xEB\xFC\xED\xFB\xE9";
// Установить координированный
inline constexpr const char* kSetCoordinated =
    "\xD3\xF1\xF2\xE0\xED\xEE\xE2\xE8\xF2\xFC "
    "\xEA\xEE\xEE\xF0\xE4\xE8\xED\xE8\xF0\xEE\xE2\xE0\xED\xED\xFB\xE9";
// Установить диспетчерский
inline constexpr const char* kSetDispatcher =
    "\xD3\xF1\xF2\xE0\xED\xEE\xE2\xE8\xF2\xFC \xE4\xE8\xF1\xEF\xE5\xF2\xF7\xE5\xF0\xF1\xEA\xE8\xE9";
// Установить автономный
inline constexpr const char* kSetAutonomous =
    "\xD3\xF1\xF2\xE0\xED\xEE\xE2\xE8\xF2\xFC \xE0\xE2\xF2\xEE\xED\xEE\xEC\xED\xFB\xE9";
// Неизвестный!
inline constexpr const char* kUnknownCommand = "\xCD\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xED\xFB\xE9!";
// Выход 1 отключен
inline constexpr const char* kOut1Off = "\xC2\xFB\xF5\xEE\xE4 1 \xEE\xF2\xEA\xEB\xFE\xF7\xE5\xED";
// Выход 1 включен
inline constexpr const char* kOut1On = "\xC2\xFB\xF5\xEE\xE4 1 \xE2\xEA\xEB\xFE\xF7\xE5\xED";
// Выход 2 отключен
inline constexpr const char* kOut2Off = "\xC2\xFB\xF5\xEE\xE4 2 \xEE\xF2\xEA\xEB\xFE\xF7\xE5\xED";
// Выход 2 включен
inline constexpr const char* kOut2On = "\xC2\xFB\xF5\xEE\xE4 2 \xE2\xEA\xEB\xFE\xF7\xE5\xED";
// Выход 3 отключен
inline constexpr const char* kOut3Off = "\xC2\xFB\xF5\xEE\xE4 3 \xEE\xF2\xEA\xEB\xFE\xF7\xE5\xED";
// Выход 3 включен
inline constexpr const char* kOut3On = "\xC2\xFB\xF5\xEE\xE4 3 \xE2\xEA\xEB\xFE\xF7\xE5\xED";
inline constexpr const char* kOff = "\xCE\xF2\xEA\xEB\xFE\xF7\xE5\xED";  // Отключен
inline constexpr const char* kOn = "\xC2\xEA\xEB\xFE\xF7\xE5\xED";       // Включен
inline constexpr const char* kAbsent = "\xCD\xE5\xF2";                   // Нет
inline constexpr const char* kPresent = "\xC5\xF1\xF2\xFC";              // Есть
inline constexpr const char* kSwitchOff = "\xCE\xF2\xEA\xEB\xFE\xF7\xE8\xF2\xFC";  // Отключить
inline constexpr const char* kSwitchOn = "\xC2\xEA\xEB\xFE\xF7\xE8\xF2\xFC";  // Включить
inline constexpr const char* kTimePrefix = "\xC2\xF0\xE5\xEC\xFF: ";          // Время:
inline constexpr const char* kYearMark = "\xE3.";                             // г.
inline constexpr const char* kCheckAbsent = ": \xCD\xE5\xF2";                 // : Нет
inline constexpr const char* kCheckPresent = ": \xC5\xF1\xF2\xFC";            // : Есть
// Вскрытие шкафа!
inline constexpr const char* kTamperLine = "\xC2\xF1\xEA\xF0\xFB\xF2\xE8\xE5 \xF8\xEA\xE0\xF4\xE0!";
// Конфликт контролей!
inline constexpr const char* kCheckConflictLine =
    "\xCA\xEE\xED\xF4\xEB\xE8\xEA\xF2 \xEA\xEE\xED\xF2\xF0\xEE\xEB\xE5\xE9!";

}  // namespace expected
