// Fuzz target of the gateway's request handling: a Modbus TCP request in, the reply (or the
// exception) out, and the command a write gives the cabinet, each checked against an oracle
// that restates the map's sizes and the protocol's rules (tests/fuzz/oracle/modbus.h). Also the
// framing: where a request ends in a client's bytes, or that they are none.
//
// Input: [0] bit 0: the client may write   [1] a seed for the unit's register contents
//   [2..3] transaction   [4] unit   [5...] the PDU (the length field is made to agree), and the
//   same bytes from [2] on as a client's raw stream for the framing check.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tests/fuzz/fuzz_require.h"
#include "tests/fuzz/oracle/modbus.h"
#include "tools/gateway/modbus/mbap_frame.h"
#include "tools/gateway/modbus/request_handler.h"

namespace {

using namespace toran::gateway;

oracle::Registers Pattern(int unit, std::uint8_t seed) {
  oracle::Registers r{};
  for (int i = 0; i < oracle::kCoils; ++i) r.coils[i] = ((seed + unit) >> i) & 1;
  for (int i = 0; i < oracle::kDiscrete; ++i) r.discrete[i] = (seed * 7 + i) % 3 == 0;
  for (int i = 0; i < oracle::kHolding; ++i) r.holding[i] = static_cast<std::uint16_t>((seed + i) % 5);
  for (int i = 0; i < oracle::kInputs; ++i)
    r.inputs[i] = static_cast<std::uint16_t>(seed * 257 + unit * 1000 + i * 31);
  return r;
}

class Directory final : public modbus::UnitDirectory {
 public:
  std::uint8_t seed = 0;
  std::optional<CabinetCommand> commanded;
  bool Fill(int unit, modbus_mapping_t* m) override {
    if (unit != 1 && unit != 2) return false;
    const oracle::Registers r = Pattern(unit, seed);
    for (int i = 0; i < oracle::kCoils; ++i) m->tab_bits[i] = r.coils[i];
    for (int i = 0; i < oracle::kDiscrete; ++i) m->tab_input_bits[i] = r.discrete[i];
    for (int i = 0; i < oracle::kHolding; ++i) m->tab_registers[i] = r.holding[i];
    for (int i = 0; i < oracle::kInputs; ++i) m->tab_input_registers[i] = r.inputs[i];
    return true;
  }
  CommandRefusal Command(int, const CabinetCommand& command) override {
    commanded = command;
    return CommandRefusal::kNone;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Directory directory;
  static modbus::RequestHandler handler(directory);
  if (size < 6 || size > 5 + 253) return 0;
  const bool may_write = (data[0] & 1) != 0;
  directory.seed = data[1];
  directory.commanded.reset();
  const std::size_t pdu = size - 5;
  std::vector<std::uint8_t> adu = {data[2], data[3], 0, 0, static_cast<std::uint8_t>((pdu + 1) >> 8),
                                   static_cast<std::uint8_t>((pdu + 1) & 0xFF), data[4]};
  adu.insert(adu.end(), data + 5, data + size);

  const modbus::Answer answer = handler.Handle(adu, may_write);
  const int unit = adu[6];
  const oracle::Expected expected =
      oracle::ExpectedAnswer(adu, may_write, Pattern(unit, directory.seed));
  Require(answer.reply == expected.reply);
  Require(directory.commanded.has_value() == expected.command.has_value());
  if (expected.command) {
    Require(directory.commanded->mode == expected.command->mode);
    Require(directory.commanded->outputs.has_value() == expected.command->outputs.has_value());
    if (expected.command->outputs)
      for (int i = 0; i < 3; ++i)
        Require((*directory.commanded->outputs)[i] == (*expected.command->outputs)[i]);
  }

  // The framing of the raw bytes: whole when the header says protocol 0 and a length of 2 to
  // 254 that the bytes hold, garbage when the header says anything else.
  const std::span<const std::uint8_t> raw(data + 2, size - 2);
  const modbus::FrameCheck check = modbus::CheckFrame(raw);
  if (raw.size() < 7) {
    Require(check.status == modbus::FrameStatus::kNeedMore);
  } else {
    const unsigned protocol = raw[2] * 256u + raw[3], length = raw[4] * 256u + raw[5];
    if (protocol != 0 || length < 2 || length > 254)
      Require(check.status == modbus::FrameStatus::kGarbage);
    else if (raw.size() < 6 + length)
      Require(check.status == modbus::FrameStatus::kNeedMore);
    else
      Require(check.status == modbus::FrameStatus::kWhole && check.length == 6 + length);
  }
  return 0;
}
