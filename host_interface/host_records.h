#pragma once
// The records the host dispatch program shares with the plug-in: its binary interface.
// The host creates, fills and frees every record; the plug-in reads and writes the named
// fields in place and never allocates, frees or re-points one. The records are packed
// (odd offsets occur), little-endian, with 32-bit pointers. Bytes named host* are the host's:
// the plug-in reads and writes none of them. Fields are read and written by value: a reference
// or pointer to a packed double or int16 is misaligned.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace toran {

// One length byte n (0 to 255) followed by n Windows-1251 characters, no terminating zero.
struct ShortString {
  std::uint8_t bytes[256];
};

// Reads the length byte and exactly n characters after it: at most 256 bytes of the field.
inline std::string_view ReadShortString(const ShortString& s) {
  return {reinterpret_cast<const char*>(s.bytes + 1), s.bytes[0]};
}

#pragma pack(push, 1)

struct TParamRec {
  std::uint8_t host0[4];
  ShortString Caption;  // the caption as the host keeps it
  std::uint8_t host260[8];
  double Value;    // the parameter's current value
  double Setting;  // check or tamper mode, or the failure limit; set in the host
  std::uint8_t host284[8];
  std::uint8_t Alarm;  // 0 or 1
  std::uint8_t host293;
};

struct TPackRec {
  std::uint8_t host0[260];
  double LastExchange;  // date-time of the last request or reply; 0.0 and 1.0 make one due
  double PollPeriod;    // days
  std::uint8_t host276[4];
  TParamRec* Params;  // the pack's 24 parameter records
};

struct TObjectRec {
  ShortString Name;
  std::uint8_t host256[41];
  ShortString ScheduleFile;  // path of the year schedule file; empty: none
  std::uint8_t host553[4];
  std::int16_t Number;
  std::uint8_t Address[256];  // the bytes before the first zero byte
  std::uint8_t host815[8];
  TPackRec* Packs;
  std::uint8_t host827[4];
  TParamRec** ExtParams;  // may be null, and so may the pointer it leads to
  std::uint8_t host835[4];
  std::uint32_t ModeColor;       // 0x00BBGGRR
  std::uint32_t OutputColor;     // 0x00BBGGRR
  std::uint8_t ExchangeEnabled;  // 0 or 255
  std::uint8_t host848[48];
};

#pragma pack(pop)

// The layout binds where the records meet a host: in a 32-bit build (the DLL's, and the native
// tests' of it). A 64-bit program that is its own host (the gateway on amd64 or arm64) lays the
// same packed records out with 8-byte pointers, and the offsets after each pointer move.
#if UINTPTR_MAX == 0xFFFFFFFFu

static_assert(sizeof(TParamRec) == 294);
static_assert(offsetof(TParamRec, Caption) == 4);
static_assert(offsetof(TParamRec, Value) == 268);
static_assert(offsetof(TParamRec, Setting) == 276);
static_assert(offsetof(TParamRec, Alarm) == 292);

static_assert(sizeof(TPackRec) == 284);
static_assert(offsetof(TPackRec, LastExchange) == 260);
static_assert(offsetof(TPackRec, PollPeriod) == 268);
static_assert(offsetof(TPackRec, Params) == 280);

static_assert(sizeof(TObjectRec) == 896);
static_assert(offsetof(TObjectRec, Name) == 0);
static_assert(offsetof(TObjectRec, ScheduleFile) == 297);
static_assert(offsetof(TObjectRec, Number) == 557);
static_assert(offsetof(TObjectRec, Address) == 559);
static_assert(offsetof(TObjectRec, Packs) == 823);
static_assert(offsetof(TObjectRec, ExtParams) == 831);
static_assert(offsetof(TObjectRec, ModeColor) == 839);
static_assert(offsetof(TObjectRec, OutputColor) == 843);
static_assert(offsetof(TObjectRec, ExchangeEnabled) == 847);
#endif

// Pack 0, the device's one pack.
inline TPackRec& Pack0(const TObjectRec& object) {
  return object.Packs[0];
}

// Parameter i (piTime to piTamper) of pack 0.
inline TParamRec& Param(const TObjectRec& object, int index) {
  return object.Packs[0].Params[index];
}

// The external command's record, or null when the object has none.
inline const TParamRec* ExternalCommand(const TObjectRec& object) {
  return object.ExtParams != nullptr ? *object.ExtParams : nullptr;
}

}  // namespace toran
