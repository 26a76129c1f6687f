#pragma once
// A host's object as the host lays it out: raw byte buffers at the offsets of the host's
// tables (not the plug-in's structs), every byte first set to a guard pattern. Tests set the
// fields they need, call the code, and ask which fields changed, so that a call that writes a
// byte outside the fields it owns fails.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host_interface/host_records.h"

namespace fixture {

// The host's layout has 32-bit pointers; a 64-bit program that is its own host (the gateway)
// lays the same records out with 8-byte pointers, each field after a pointer moved by 4.
inline constexpr int kWide = static_cast<int>(sizeof(void*)) - 4;
inline constexpr int kObjectSize = 896 + 2 * kWide, kPackSize = 284 + kWide, kParamSize = 294,
                     kParams = 24;
inline constexpr std::uint8_t kGuard = 0xA5;

// Offsets of the host's tables.
namespace off {
inline constexpr int Name = 0, ScheduleFile = 297, Number = 557, Address = 559, Packs = 823,
                     ExtParams = 831 + kWide, ModeColor = 839 + 2 * kWide,
                     OutputColor = 843 + 2 * kWide, ExchangeEnabled = 847 + 2 * kWide;
// Counted from the start of the pack, not of the object.
inline constexpr int LastExchange = 260, PollPeriod = 268, Params = 280;
// Counted from the start of one parameter record, so the Value of parameter 19 lies at 19 * 294 +
// 268 = 5854. Value and Setting are 8-byte doubles, Alarm a single byte.
inline constexpr int Caption = 4, Value = 268, Setting = 276, Alarm = 292;
}  // namespace off

// The order is the parameter's index in the array, which ParamField relies on to name a changed
// byte.
inline constexpr const char* kParamNames[kParams] = {
    "piTime",         "piFault",   "piMode",    "piOut1",    "piOut2",    "piOut3",
    "piInA",          "piInB",     "piInC",     "piMidA",    "piMidB",    "piMidC",
    "piOutA1",        "piOutA2",   "piOutB1",   "piOutB2",   "piOutC1",   "piOutC2",
    "piLinkFailures", "piSetMode", "piSetOut1", "piSetOut2", "piSetOut3", "piTamper"};

class HostObject {
 public:
  HostObject()
      : object_(kObjectSize + kTail, kGuard),
        pack_(kPackSize + kTail, kGuard),
        params_(kParamSize * kParams + kTail, kGuard),
        ext_pointer_(sizeof(void*), kGuard),
        ext_(kParamSize, kGuard) {
    PutPointer(object_, off::Packs, pack_.data());
    PutPointer(pack_, off::Params, params_.data());
    PutPointer(object_, off::ExtParams, ext_pointer_.data());
    PutPointer(ext_pointer_, 0, ext_.data());
    SetExtCommand(-1.0);
  }
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;

  toran::TObjectRec* get() { return reinterpret_cast<toran::TObjectRec*>(object_.data()); }

  // Parameter fields of pack 0.
  void SetValue(int i, double v) { Put(params_, i * kParamSize + off::Value, v); }
  // The index is not checked here or in the other parameter accessors; it must be 0 to 23.
  double Value(int i) const { return Get<double>(params_, i * kParamSize + off::Value); }
  void SetSetting(int i, double v) { Put(params_, i * kParamSize + off::Setting, v); }
  double Setting(int i) const { return Get<double>(params_, i * kParamSize + off::Setting); }
  void SetAlarm(int i, std::uint8_t a) { params_[i * kParamSize + off::Alarm] = a; }
  std::uint8_t Alarm(int i) const { return params_[i * kParamSize + off::Alarm]; }
  void SetCaption(int i, std::string_view text) {
    PutShortString(params_, i * kParamSize + off::Caption, text);
  }

  // Pack 0.
  void SetLastExchange(double v) { Put(pack_, off::LastExchange, v); }
  double LastExchange() const { return Get<double>(pack_, off::LastExchange); }
  void SetPollPeriod(double days) { Put(pack_, off::PollPeriod, days); }

  // The object.
  void SetName(std::string_view text) { PutShortString(object_, off::Name, text); }
  void SetScheduleFile(std::string_view path) { PutShortString(object_, off::ScheduleFile, path); }
  void SetNumber(std::int16_t n) { Put(object_, off::Number, n); }
  // The address bytes followed by a zero byte.
  void SetAddress(std::string_view bytes) {
    std::memcpy(&object_[off::Address], bytes.data(), bytes.size());
    // Without this zero the non-zero guard bytes behind the text would read as more of the
    // address.
    object_[off::Address + bytes.size()] = 0;
  }
  // All 256 address bytes non-zero: an address with no length.
  void FillAddress(std::uint8_t byte) { std::memset(&object_[off::Address], byte, 256); }
  std::uint32_t ModeColor() const { return Get<std::uint32_t>(object_, off::ModeColor); }
  void SetModeColor(std::uint32_t c) { Put(object_, off::ModeColor, c); }
  std::uint32_t OutputColor() const { return Get<std::uint32_t>(object_, off::OutputColor); }
  void SetOutputColor(std::uint32_t c) { Put(object_, off::OutputColor, c); }
  std::uint8_t ExchangeEnabled() const { return object_[off::ExchangeEnabled]; }
  void SetExchangeEnabled(std::uint8_t b) { object_[off::ExchangeEnabled] = b; }

  // The external command: its record's Value, or no record at all.
  void SetExtCommand(double v) { Put(ext_, off::Value, v); }
  // The object still points to the cell, but the cell holds null; DropExtPointer nulls the step
  // before it, so the two cover both null checks.
  void DropExtRecord() { PutPointer(ext_pointer_, 0, nullptr); }
  void DropExtPointer() { PutPointer(object_, off::ExtParams, nullptr); }

  struct Snapshot {
    std::vector<std::uint8_t> object, pack, params, ext_pointer, ext;
  };
  // A deep copy of the bytes, stored addresses included, so a redirected pointer shows up as a
  // change as well.
  Snapshot Take() const { return {object_, pack_, params_, ext_pointer_, ext_}; }

  // The fields whose bytes differ from the snapshot: "piSetMode.Value", "LastExchange",
  // "ModeColor", ... and "host byte ..." for any byte the plug-in must not touch.
  std::set<std::string> ChangedFields(const Snapshot& before) const {
    // A set, so the eight bytes of one changed double give a single name. A write that leaves the
    // same bytes in place is not reported.
    std::set<std::string> changed;
    for (std::size_t b = 0; b < object_.size(); ++b)
      if (object_[b] != before.object[b]) changed.insert(ObjectField(b));
    for (std::size_t b = 0; b < pack_.size(); ++b)
      if (pack_[b] != before.pack[b]) changed.insert(PackField(b));
    for (std::size_t b = 0; b < params_.size(); ++b)
      if (params_[b] != before.params[b]) changed.insert(ParamField(b));
    for (std::size_t b = 0; b < ext_pointer_.size(); ++b)
      if (ext_pointer_[b] != before.ext_pointer[b]) changed.insert("ext pointer");
    for (std::size_t b = 0; b < ext_.size(); ++b)
      if (ext_[b] != before.ext[b]) changed.insert("ext record byte " + std::to_string(b));
    return changed;
  }

 private:
  // Only the object, the pack and the parameter array have this tail; the pointer cell and the
  // external record end at their own size.
  static constexpr int kTail = 64;  // bytes after each record: never to be touched

  template <typename T>
  static void Put(std::vector<std::uint8_t>& buf, int at, T v) {
    std::memcpy(&buf[at], &v, sizeof v);
  }
  template <typename T>
  static T Get(const std::vector<std::uint8_t>& buf, int at) {
    T v;
    std::memcpy(&v, &buf[at], sizeof v);
    return v;
  }
  static void PutPointer(std::vector<std::uint8_t>& buf, int at, const void* p) {
    Put(buf, at, reinterpret_cast<std::uintptr_t>(p));  // 4 bytes in the host's layout
  }
  static void PutShortString(std::vector<std::uint8_t>& buf, int at, std::string_view text) {
    buf[at] = static_cast<std::uint8_t>(text.size());
    std::memcpy(&buf[at + 1], text.data(), text.size());
  }

  static std::string ObjectField(std::size_t b) {
    struct Range {
      std::size_t from, to;
      const char* name;
    };
    // The upper bounds are exclusive: byte 842 is still ModeColor, 843 is OutputColor, and 848
    // falls through to "object byte 848".
    static constexpr Range kFields[] = {
        {off::ModeColor, off::ModeColor + 4, "ModeColor"},
        {off::OutputColor, off::OutputColor + 4, "OutputColor"},
        {off::ExchangeEnabled, off::ExchangeEnabled + 1, "ExchangeEnabled"}};
    for (const Range& r : kFields)
      if (b >= r.from && b < r.to) return r.name;
    return "object byte " + std::to_string(b);
  }
  static std::string PackField(std::size_t b) {
    if (b >= off::LastExchange && b < off::LastExchange + 8) return "LastExchange";
    return "pack byte " + std::to_string(b);
  }
  static std::string ParamField(std::size_t b) {
    // Byte 5854 gives i = 19 and at = 268, hence "piSetMode.Value".
    const std::size_t i = b / kParamSize, at = b % kParamSize;
    // Must come before the name lookup: from byte 7056 on, the tail gives i = 24 or more, past the
    // end of kParamNames.
    if (i >= kParams) return "byte after the parameters " + std::to_string(b);
    const std::string name = kParamNames[i];
    if (at >= off::Value && at < off::Value + 8) return name + ".Value";
    if (at == off::Alarm) return name + ".Alarm";
    if (at >= off::Setting && at < off::Setting + 8) return name + ".Setting";
    return name + " byte " + std::to_string(at);
  }

  std::vector<std::uint8_t> object_, pack_, params_, ext_pointer_, ext_;
};

}  // namespace fixture
