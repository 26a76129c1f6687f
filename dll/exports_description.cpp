// Description exports: they only forward to the catalogue, which reads constants and cannot
// throw. Each still runs under the default floating-point state, as every entry from the host
// does: nothing here may depend on what the host's thread has set.
#include "platform/floating_point_scope.h"
#include "device/catalogue.h"
#include "host_interface/exports.h"

using toran::platform::DefaultFloatingPointScope;

extern "C" {

const char* TORAN_STDCALL GetDescription() {
  const DefaultFloatingPointScope fp;
  return toran::device::DeviceTypeText();
}

std::int32_t TORAN_STDCALL GetPackCount() {
  const DefaultFloatingPointScope fp;
  return 1;
}

const char* TORAN_STDCALL GetPackDescription(std::int32_t pack) {
  const DefaultFloatingPointScope fp;
  return toran::device::PackDescription(pack);
}

std::int32_t TORAN_STDCALL GetExtParamCount() {
  const DefaultFloatingPointScope fp;
  return 1;
}

const char* TORAN_STDCALL GetExtParamDescription(std::int32_t index) {
  const DefaultFloatingPointScope fp;
  return toran::device::ExtParamDescription(index);
}

std::int32_t TORAN_STDCALL GetParamCount(std::int32_t pack) {
  const DefaultFloatingPointScope fp;
  return toran::device::ParamCount(pack);
}

const char* TORAN_STDCALL GetParamDescription(std::int32_t pack, std::int32_t index) {
  const DefaultFloatingPointScope fp;
  return toran::device::ParamDescription(pack, index);
}

std::int32_t TORAN_STDCALL isParamVisible(std::int32_t pack, std::int32_t index) {
  const DefaultFloatingPointScope fp;
  return toran::device::IsParamVisible(pack, index) ? -1 : 0;
}

}  // extern "C"
