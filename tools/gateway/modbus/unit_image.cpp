/*
 * Converts a cabinet's snapshot into register values. FillImage goes through the register map
 * once: for each entry the first switch derives a raw value of up to 32 bits from the source, and
 * the second stores it at the entry's address in its table. The helpers bring doubles into range
 * before the cast, since casting a NaN or an out-of-range double to an integer is undefined.
 */
#include "tools/gateway/modbus/unit_image.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "tools/gateway/modbus/register_map.h"

namespace toran::gateway::modbus {
namespace {

constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 as a host date-time

std::uint16_t RoundedIn(double v, double low, double high, std::uint16_t otherwise) {
  // The test is negated so that a NaN, which fails both comparisons, also takes the fallback.
  if (!(v >= low && v <= high)) return otherwise;
  return static_cast<std::uint16_t>(std::nearbyint(v));
}

std::uint32_t Saturated32(double v) {
  // Catches a NaN as well as negative values.
  if (!(v >= 0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(std::nearbyint(v));
}

// 0x00012345 is stored as 0x0001, then 0x2345.
void PutWords(std::uint16_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint16_t>(v >> 16);  // high word first
  at[1] = static_cast<std::uint16_t>(v & 0xFFFF);
}

}  // namespace

Mapping NewMapping() {
  // The arguments are start and count for coils, discrete inputs, holding registers and input
  // registers, which is not the order of the Table enum.
  return Mapping(modbus_mapping_new_start_address(
      0, static_cast<unsigned>(TableSize(Table::kCoil)), 0,
      static_cast<unsigned>(TableSize(Table::kDiscreteInput)), 0,
      static_cast<unsigned>(TableSize(Table::kHoldingRegister)), 0,
      static_cast<unsigned>(TableSize(Table::kInputRegister))));
}

std::int16_t Code(double v) {
  if (std::isnan(v)) return -32768;
  if (v <= -32768.0) return -32768;
  if (v >= 32767.0) return 32767;
  return static_cast<std::int16_t>(std::nearbyint(v));  // the default rounding: half to even
}

float Float(double v) {
  // Casting a finite double beyond the float's range is undefined, so it is replaced first;
  // infinities and NaN go through the cast.
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return v > 0 ? HUGE_VALF : -HUGE_VALF;
  return static_cast<float>(v);
}

void FillImage(const CabinetSnapshot& c, double now, modbus_mapping_t* m) {
  for (const Entry& e : Map()) {
    std::uint32_t v = 0;
    const auto index = static_cast<std::size_t>(e.index);  // of the entries that have one
    switch (e.source) {
      case Source::kValue: {
        const float f = Float(c.values[index]);
        // Copies the float's bits, not its number: 1.0 becomes 0x3F800000.
        std::memcpy(&v, &f, sizeof v);
        break;
      }
      case Source::kValueCode:
        v = static_cast<std::uint16_t>(Code(c.values[index]));
        break;
      case Source::kAlarm:
        v = c.alarms[index] ? 1 : 0;
        break;
      case Source::kNoLink:
        v = c.online ? 0 : 1;
        break;
      case Source::kTamperContact:
        v = c.values[23] == 1.0 ? 1 : 0;
        break;
      case Source::kLinkState:
        v = c.online ? 1 : 0;
        break;
      case Source::kReplyAge:
        // Both times are in days, hence the factor 86400. No reply yet and an age above 65535
        // seconds (about 18 hours) both show 65535.
        v = c.last_reply == 0 ? 65535 : RoundedIn((now - c.last_reply) * 86400.0, 0, 65535, 65535);
        // A negative age would otherwise have come out of RoundedIn as 65535.
        if (c.last_reply != 0 && now < c.last_reply) v = 0;  // the clock went back
        break;
      case Source::kRequests:
        v = static_cast<std::uint32_t>(c.requests);
        break;
      case Source::kReplies:
        v = static_cast<std::uint32_t>(c.replies);
        break;
      case Source::kNumber:
        v = static_cast<std::uint16_t>(c.wire_number);
        break;
      case Source::kCabinetClock:
        // Days since the epoch become seconds: 25570.5 gives 1.5 * 86400 = 129600. An earlier date
        // or a NaN gives 0.
        v = c.values[0] >= kUnixEpochDays ? Saturated32((c.values[0] - kUnixEpochDays) * 86400.0)
                                          : 0;
        break;
      case Source::kSetMode:
        v = RoundedIn(c.values[19], 0, 3, 65535);
        // RoundedIn alone would show 1.4 as mode 1; a fraction has to read as 65535, no valid
        // mode.
        if (c.values[19] != std::nearbyint(c.values[19])) v = 65535;
        break;
      case Source::kSetOutput: {
        const double out = c.values[20 + index];
        // A coil cannot show a third state: an output that is neither 0 nor 1 reads 0 as a coil
        // and 65535 as a holding register.
        v = out == 1.0 ? 1 : out == 0.0 || e.table == Table::kCoil ? 0 : 65535;
        break;
      }
    }
    switch (e.table) {
      case Table::kCoil:
        m->tab_bits[e.address] = static_cast<std::uint8_t>(v);
        break;
      case Table::kDiscreteInput:
        m->tab_input_bits[e.address] = static_cast<std::uint8_t>(v);
        break;
      case Table::kHoldingRegister:
        m->tab_registers[e.address] = static_cast<std::uint16_t>(v);
        break;
      case Table::kInputRegister:
        if (Words(e.type) == 2)
          PutWords(m->tab_input_registers + e.address, v);
        else
          m->tab_input_registers[e.address] = static_cast<std::uint16_t>(v);
        break;
    }
  }
}

}  // namespace toran::gateway::modbus
