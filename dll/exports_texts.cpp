// Text exports: each builds its text into its own result buffer, which holds the text until
// that export's next call, and returns its address. The buffers keep their capacity, so the
// usual texts cost no allocation. Any failure gives the empty text.
#include <string>

#include "platform/floating_point_scope.h"
#include "host_interface/exports.h"
#include "presentation/param_text_rules.h"
#include "presentation/system_text_formats.h"

namespace {

constexpr char kEmpty[] = "";

// The DLL starts nothing at load, so its buffers are constant-initialised. The native build's
// compiler (clang 14 with libstdc++ 12) cannot evaluate std::string's constructor at compile
// time; there the buffers are ordinary globals of the program, set up before its main.
#if defined(_WIN32)
#define TORAN_LOAD_FREE constinit
#else
#define TORAN_LOAD_FREE
#endif

TORAN_LOAD_FREE std::string param_text;         // GetParam's text
TORAN_LOAD_FREE std::string param_string_text;  // GetParamString's text

}  // namespace

extern "C" {

const char* TORAN_STDCALL GetParam(toran::TObjectRec* object, std::int32_t pack,
                                   std::int32_t index) {
  const toran::platform::DefaultFloatingPointScope fp;
  try {
    if (object == nullptr) return kEmpty;
    toran::presentation::BuildParamText(*object, pack, index,
                                        toran::presentation::SystemTextFormats{}, param_text);
    return param_text.c_str();
  } catch (...) {
    return kEmpty;
  }
}

const char* TORAN_STDCALL GetParamString(std::int32_t pack, std::int32_t index, double value) {
  const toran::platform::DefaultFloatingPointScope fp;
  try {
    toran::presentation::BuildParamStringText(
        pack, index, value, toran::presentation::SystemTextFormats{}, param_string_text);
    return param_string_text.c_str();
  } catch (...) {
    return kEmpty;
  }
}

}  // extern "C"
