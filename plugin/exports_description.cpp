// Description exports: they only forward to the catalogue, which reads constants and cannot
// throw.
#include "plugin/catalogue.h"
#include "plugin/exports.h"

extern "C" {

const char* TORAN_STDCALL GetDescription() {
  return toran::DeviceTypeText();
}

// Packs are numbered from 0, so a count of 1 leaves pack 0 as the one the text rules define.
std::int32_t TORAN_STDCALL GetPackCount() {
  return 1;
}

// The host's number is passed on unchecked, so the answer for one out of range is decided in the
// catalogue.
const char* TORAN_STDCALL GetPackDescription(std::int32_t pack) {
  return toran::PackDescription(pack);
}

std::int32_t TORAN_STDCALL GetExtParamCount() {
  return 1;
}

const char* TORAN_STDCALL GetExtParamDescription(std::int32_t index) {
  return toran::ExtParamDescription(index);
}

std::int32_t TORAN_STDCALL GetParamCount(std::int32_t pack) {
  return toran::ParamCount(pack);
}

const char* TORAN_STDCALL GetParamDescription(std::int32_t pack, std::int32_t index) {
  return toran::ParamDescription(pack, index);
}

// True goes out as -1, with all 32 bits set, not as 1.
std::int32_t TORAN_STDCALL isParamVisible(std::int32_t pack, std::int32_t index) {
  return toran::IsParamVisible(pack, index) ? -1 : 0;
}

}  // extern "C"
