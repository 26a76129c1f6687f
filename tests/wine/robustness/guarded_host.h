#pragma once
// One object's records as the host lays them out (the object, its pack, the pack's 24
// parameters, the external command's pointer and record), each in a guarded slot of its own,
// plus the exchange's buffers. Before a call the test takes a snapshot; after it, every byte that
// differs is named by its field, and a byte outside the fields the call may write is a fault.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host_interface/host_records.h"
#include "tests/wine/robustness/guarded_memory.h"

namespace robustness {

inline constexpr int kObjectBytes = 896, kPackBytes = 284, kParamBytes = 294, kParams = 24;

// The fields a call may write, by name: "piSetMode.Value", "piFault.Alarm", "LastExchange",
// "ModeColor", "OutputColor", "ExchangeEnabled".
using FieldSet = std::set<std::string>;

class GuardedHost {
 public:
  GuardedHost();

  // Places every record anew, against the guard after it or before it, fills it with bytes
  // from fill and links the pointers. ext_links: 2 both pointers set, 1 the record pointer
  // null, 0 ExtParams null.
  template <typename Fill>
  void Lay(Guard guard, int ext_links, Fill&& fill) {
    object_ = object_slot_.Place(kObjectBytes, guard);
    pack_ = pack_slot_.Place(kPackBytes, guard);
    params_ = params_slot_.Place(kParamBytes * kParams, guard);
    ext_pointer_ = ext_pointer_slot_.Place(4, guard);
    ext_ = ext_slot_.Place(kParamBytes, guard);
    for (auto* block : {&object_, &pack_, &params_, &ext_pointer_, &ext_})
      for (std::uint8_t& b : *block) b = fill();
    Link(ext_links);
  }

  toran::TObjectRec* object() { return reinterpret_cast<toran::TObjectRec*>(object_.data()); }
  toran::TPackRec& pack() { return *reinterpret_cast<toran::TPackRec*>(pack_.data()); }
  toran::TParamRec& param(int i) { return reinterpret_cast<toran::TParamRec*>(params_.data())[i]; }
  toran::TParamRec& ext_record() { return *reinterpret_cast<toran::TParamRec*>(ext_.data()); }

  struct Snapshot {
    std::vector<std::uint8_t> object, pack, params, ext_pointer, ext;
  };
  Snapshot Take() const;
  // Names of the changed bytes that lie outside allowed ("object byte 300",
  // "piMode.Setting", "ext record byte 268", ...), one name per field.
  std::set<std::string> ForbiddenChanges(const Snapshot& before, const FieldSet& allowed) const;
  // Every changed field, allowed or not.
  std::set<std::string> Changes(const Snapshot& before) const;

  std::vector<const GuardedSlot*> slots() const;

 private:
  void Link(int ext_links);

  GuardedSlot object_slot_{"object record", kObjectBytes};
  GuardedSlot pack_slot_{"pack record", kPackBytes};
  GuardedSlot params_slot_{"parameter records", kParamBytes* kParams};
  GuardedSlot ext_pointer_slot_{"external parameters' pointer", 4};
  GuardedSlot ext_slot_{"external command's record", kParamBytes};
  std::span<std::uint8_t> object_, pack_, params_, ext_pointer_, ext_;
};

// The fields each export may write.
FieldSet ReplyFields();    // ConvertToIn
FieldSet RequestFields();  // ConvertToOut
FieldSet WindowFields();   // the control window's handlers

}  // namespace robustness
