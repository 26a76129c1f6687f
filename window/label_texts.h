#pragma once
// The captions of the three state labels, as the tick writes them (Windows-1251): a heading, a
// line feed, a carriage return (in this order), then the value's text.
#include <string>
#include <string_view>

namespace toran::window {

inline constexpr std::string_view kLabelBreak = "\n\r";

// "Время на объекте:" then "<time> <date> г.".
std::string ClockCaption(std::string_view long_time, std::string_view short_date);
// "Ошибки:" then the fault text.
std::string FaultCaption(std::string_view fault_text);
// "Состояние:" then the mode text.
std::string ModeCaption(std::string_view mode_text);

}  // namespace toran::window
