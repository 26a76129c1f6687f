#include "host/console_output.h"

namespace toran::host {

// A terminal takes UTF-8 as it is.
struct Utf8Console::Relay {};

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

}  // namespace toran::host
