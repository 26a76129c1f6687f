#pragma once
// The library's exports: fourteen functions by undecorated name, all stdcall (arguments pushed
// right to left, removed by the callee). Texts are zero-terminated Windows-1251, never null.
// Truth values are all bits set or 0. No C++ exception leaves any of them. Each runs under the
// default floating-point state (all exceptions masked, round to nearest, 53-bit x87 precision)
// and gives the caller back exactly its own x87 and SSE control words, with no exception flag
// of the plug-in's left behind: a host with unmasked exceptions (a VCL program) is safe.
#include <cstdint>

#include "host_interface/host_messages.h"
#include "host_interface/host_records.h"

#if defined(_WIN32)
#define TORAN_STDCALL __stdcall
#else
#define TORAN_STDCALL
#endif

namespace toran {
using HostMapDc = void*;  // HDC of a memory device context holding the host's map bitmap
}  // namespace toran

extern "C" {

// Description (constants; any order, any thread).
const char* TORAN_STDCALL GetDescription();
std::int32_t TORAN_STDCALL GetPackCount();
const char* TORAN_STDCALL GetPackDescription(std::int32_t pack);
std::int32_t TORAN_STDCALL GetExtParamCount();
const char* TORAN_STDCALL GetExtParamDescription(std::int32_t index);
std::int32_t TORAN_STDCALL GetParamCount(std::int32_t pack);
const char* TORAN_STDCALL GetParamDescription(std::int32_t pack, std::int32_t index);
std::int32_t TORAN_STDCALL isParamVisible(std::int32_t pack, std::int32_t index);

// Exchange. ConvertToOut: -1 when a request frame of *length bytes is at *buffer, else 0. It
// sets the thread's last error on every return: the system's code when the object's schedule
// file exists but cannot be opened (held by another program: ERROR_SHARING_VIOLATION), and
// ERROR_SUCCESS (0) otherwise, so GetLastError tells that one error from a quiet call.
// ConvertToIn: 255 when the reply was taken, 0 when refused.
std::int32_t TORAN_STDCALL ConvertToOut(toran::TObjectRec* object, std::uint8_t** buffer,
                                        std::int32_t* length);
std::uint8_t TORAN_STDCALL ConvertToIn(toran::TObjectRec* object, const std::uint8_t* bytes,
                                       std::int32_t count);

// Texts: each export's text stays valid until that export's next call.
const char* TORAN_STDCALL GetParam(toran::TObjectRec* object, std::int32_t pack,
                                   std::int32_t index);
const char* TORAN_STDCALL GetParamString(std::int32_t pack, std::int32_t index, double value);

// Map tile. map is the handle (HDC) of a memory device context in which the host has selected
// its map bitmap; the tile is as wide as that bitmap, up to 200 pixels, and 50 pixels high, with
// its top-left corner at (x, y) in the bitmap's pixels. The call reads the bitmap's width and
// height through the DC, copies the map area under the tile, draws the tile onto it and puts it
// back into the bitmap with white (0xFFFFFF) left out, only inside the bitmap: the tile may reach
// past its edges. The DC comes back with the same objects selected. Only the lowest byte of flag
// counts (0: the alarm lines are red; not 0: an alarm turns the status square red). A null map
// (or object) draws nothing. The result is always -1.
std::int32_t TORAN_STDCALL GetPicture(toran::TObjectRec* object, toran::HostMapDc map,
                                      std::int32_t x, std::int32_t y, std::int32_t flag);

// Control window: the new window's handle, or 0 for a null object.
toran::HostWindow TORAN_STDCALL ShowModalForm(toran::HostWindow host, toran::TObjectRec* object);

}  // extern "C"
