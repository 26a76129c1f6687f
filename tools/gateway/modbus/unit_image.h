#pragma once
// A cabinet's registers as a Modbus unit shows them: every entry of the register map filled
// from the cabinet's snapshot into a libmodbus mapping (its four tables, each from address 0).
#include <modbus/modbus.h>

#include <memory>

#include "tools/gateway/site.h"

namespace toran::gateway::modbus {

struct MappingFree {
  void operator()(modbus_mapping_t* m) const { modbus_mapping_free(m); }
};
using Mapping = std::unique_ptr<modbus_mapping_t, MappingFree>;

// A mapping with the map's four tables, all zero.
Mapping NewMapping();

// now: the host's date-time, for the age of the last reply.
void FillImage(const CabinetSnapshot& cabinet, double now, modbus_mapping_t* into);

// The 16-bit integer of a value as the map gives it: rounded half to even, saturated to
// -32768..32767, a NaN as -32768.
std::int16_t Code(double value);
// The float of a value: a finite value beyond the float's range as an infinity.
float Float(double value);

}  // namespace toran::gateway::modbus
