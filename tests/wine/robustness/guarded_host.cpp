/*
 * Links the host's records to one another and finds out what a call changed in them. Take copies
 * all five blocks, Changes compares them byte by byte and turns each differing offset into a field
 * name, and ForbiddenChanges drops the names that are allowed. The names built from offsets and
 * those in the field sets at the end must match letter for letter, or a permitted write is
 * reported as forbidden.
 */
#include "tests/wine/robustness/guarded_host.h"

#include <cstring>

#include "tests/common/host_object.h"

namespace robustness {
namespace {

namespace off = fixture::off;
using fixture::kParamNames;

// Writes a 32-bit pointer; memcpy is used so that the offset need not be aligned.
void PutPointer(std::span<std::uint8_t> block, int at, const void* p) {
  const auto word = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
  std::memcpy(block.data() + at, &word, 4);
}

// All bytes of a known field give the same name, so a set lists the field once. Other bytes are
// named by their offset.
std::string ObjectField(std::size_t b) {
  if (b >= off::ModeColor && b < off::ModeColor + 4) return "ModeColor";
  if (b >= off::OutputColor && b < off::OutputColor + 4) return "OutputColor";
  if (b == off::ExchangeEnabled) return "ExchangeEnabled";
  return "object byte " + std::to_string(b);
}

std::string PackField(std::size_t b) {
  if (b >= off::LastExchange && b < off::LastExchange + 8) return "LastExchange";
  return "pack byte " + std::to_string(b);
}

// Byte 600 of the block is byte 12 of parameter 2, as 600 = 2 * 294 + 12.
std::string ParamField(std::size_t b) {
  const std::size_t i = b / kParamBytes, at = b % kParamBytes;
  const std::string name = kParamNames[i];
  if (at >= off::Value && at < off::Value + 8) return name + ".Value";
  if (at >= off::Setting && at < off::Setting + 8) return name + ".Setting";
  if (at == off::Alarm) return name + ".Alarm";
  return name + " byte " + std::to_string(at);
}

// before must be at least as long as now. A byte rewritten with its old value goes unnoticed.
template <typename Name>
void Compare(std::span<const std::uint8_t> now, const std::vector<std::uint8_t>& before,
             Name&& name, std::set<std::string>& out) {
  for (std::size_t b = 0; b < now.size(); ++b)
    if (now[b] != before[b]) out.insert(name(b));
}

}  // namespace

// Starts with zeroed, fully linked records, so the accessors have memory behind them before the
// first Lay by a test.
GuardedHost::GuardedHost() {
  Lay(Guard::After, 2, [] { return std::uint8_t{0}; });
}

// Must run after the fill, which would otherwise overwrite the pointers. With ext_links 1,
// ExtParams points to the pointer slot and that slot holds null.
void GuardedHost::Link(int ext_links) {
  PutPointer(object_, off::Packs, pack_.data());
  PutPointer(pack_, off::Params, params_.data());
  PutPointer(object_, off::ExtParams, ext_links == 0 ? nullptr : ext_pointer_.data());
  PutPointer(ext_pointer_, 0, ext_links == 2 ? ext_.data() : nullptr);
}

// The copies include the pointers, so an overwritten link shows up as a change. A snapshot is only
// meaningful until the next Lay.
GuardedHost::Snapshot GuardedHost::Take() const {
  auto copy = [](std::span<const std::uint8_t> s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
  };
  return {copy(object_), copy(pack_), copy(params_), copy(ext_pointer_), copy(ext_)};
}

std::set<std::string> GuardedHost::Changes(const Snapshot& before) const {
  std::set<std::string> changed;
  Compare(object_, before.object, ObjectField, changed);
  Compare(pack_, before.pack, PackField, changed);
  Compare(params_, before.params, ParamField, changed);
  Compare(
      ext_pointer_, before.ext_pointer,
      [](std::size_t b) { return "external parameters' pointer byte " + std::to_string(b); },
      changed);
  Compare(
      ext_, before.ext,
      [](std::size_t b) { return "external command's record byte " + std::to_string(b); }, changed);
  return changed;
}

std::set<std::string> GuardedHost::ForbiddenChanges(const Snapshot& before,
                                                    const FieldSet& allowed) const {
  std::set<std::string> forbidden;
  for (const std::string& name : Changes(before))
    if (!allowed.contains(name)) forbidden.insert(name);
  return forbidden;
}

// These point to members and are valid only while this object lives.
std::vector<const GuardedSlot*> GuardedHost::slots() const {
  return {&object_slot_, &pack_slot_, &params_slot_, &ext_pointer_slot_, &ext_slot_};
}

FieldSet ReplyFields() {
  FieldSet fields = {
      "ModeColor",       "OutputColor",     "LastExchange",    "piLinkFailures.Value",
      "piSetOut1.Value", "piSetOut2.Value", "piSetOut3.Value", "piTamper.Value",
      "piTamper.Alarm"};
  // Value and Alarm are allowed for these parameters but Setting is not, so a changed Setting is
  // reported.
  for (int i = 0; i <= 17; ++i) {  // piTime to piOutC2
    fields.insert(std::string(kParamNames[i]) + ".Value");
    fields.insert(std::string(kParamNames[i]) + ".Alarm");
  }
  return fields;
}

FieldSet RequestFields() {
  return {"piSetMode.Value", "piSetOut1.Value",      "piSetOut2.Value",
          "piSetOut3.Value", "piLinkFailures.Value", "piFault.Value",
          "piFault.Alarm",   "LastExchange",         "ExchangeEnabled"};
}

// The same as RequestFields without piLinkFailures.Value and the two piFault fields.
FieldSet WindowFields() {
  return {"piSetMode.Value", "piSetOut1.Value", "piSetOut2.Value",
          "piSetOut3.Value", "LastExchange",    "ExchangeEnabled"};
}

}  // namespace robustness
