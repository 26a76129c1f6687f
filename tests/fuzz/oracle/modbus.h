/*
 * ExpectedAnswer tests a request in a fixed order: unit, function, PDU length, leave to write,
 * then counts, addresses and values, so one with several faults gets the exception of the first.
 * Reads are answered straight from the registers given. Writes go into a local copy, from which
 * the reply of function 23 and the command are then taken. An exception carries no command, even
 * when some values had already reached the copy.
 */
#pragma once
// The gateway's answer to a Modbus TCP request, restated plainly from the register map's sizes
// and the protocol's rules, with nothing of the gateway's or of libmodbus's code: the reply's
// every byte and the command a write gives.
#include <cstdint>
#include <optional>
#include <vector>

namespace oracle {

// The map's tables: coils 0-2, discrete inputs 0-25, holding registers 0-3, input registers 0-79.
inline constexpr int kCoils = 3, kDiscrete = 26, kHolding = 4, kInputs = 80;

// A unit's registers as the test fills them.
struct Registers {
  // One byte a coil, not packed: a read takes anything but 0 as on, while a command carries the
  // byte as it stands.
  std::uint8_t coils[kCoils];
  std::uint8_t discrete[kDiscrete];
  std::uint16_t holding[kHolding];
  std::uint16_t inputs[kInputs];
};

struct ExpectedCommand {
  // Empty when the write did not touch holding register 0.
  std::optional<int> mode;
  std::optional<std::vector<int>> outputs;  // all three
};

struct Expected {
  std::vector<std::uint8_t> reply;
  // Empty for reads and exceptions.
  std::optional<ExpectedCommand> command;  // a write taken
};

// adu: a whole request (header of 7 bytes, length field agreeing); units 1 and 2 exist.
inline Expected ExpectedAnswer(const std::vector<std::uint8_t>& adu, bool may_write,
                               const Registers& given) {
  // Both bytes are read before any length test, so the request must hold at least 8 bytes.
  const int unit = adu[6], function = adu[7];
  const std::size_t pdu_size = adu.size() - 7;
  const auto at = [&](std::size_t i) -> int { return adu[7 + i]; };  // PDU byte i
  // High byte first. PDU byte 0 is the function, so word(1) is the first address and word(3) the
  // count or the single value.
  const auto word = [&](std::size_t i) { return at(i) << 8 | at(i + 1); };
  const auto exception = [&](int code) {
    Expected e;
    // The length 3 covers unit, function and code; the function comes back with its top bit set, 3
    // as 0x83.
    e.reply = {adu[0], adu[1], 0, 0, 0, 3, adu[6], static_cast<std::uint8_t>(function | 0x80),
               static_cast<std::uint8_t>(code)};
    return e;
  };
  const auto reply = [&](const std::vector<std::uint8_t>& pdu) {
    Expected e;
    // The length field counts the unit byte too: one register read gives a PDU of 4 bytes and a
    // length of 5.
    const std::size_t length = pdu.size() + 1;
    e.reply = {adu[0], adu[1], 0, 0, static_cast<std::uint8_t>(length >> 8),
               static_cast<std::uint8_t>(length & 0xFF), adu[6]};
    e.reply.insert(e.reply.end(), pdu.begin(), pdu.end());
    return e;
  };
  if (unit != 1 && unit != 2) return exception(0x0B);
  const bool write = function == 5 || function == 6 || function == 15 || function == 16 ||
                     function == 23;
  const bool read = function >= 1 && function <= 4;
  if (!read && !write) return exception(1);
  // The PDU's length as the function and its byte count say.
  bool fits = pdu_size == 5;
  // Ten coils need (10 + 7) / 8 = 2 data bytes, a PDU of 8. The size test stands first so that
  // at(5) is not read past the end.
  if (function == 15)
    fits = pdu_size >= 6 && pdu_size == 6u + at(5) && at(5) == (word(3) + 7) / 8;
  // Unlike function 15, the byte count is not held against the register count until after the test
  // of may_write, so without that leave a mismatch gives exception 1, not 3.
  if (function == 16) fits = pdu_size >= 6 && pdu_size == 6u + at(5);
  if (function == 23) fits = pdu_size >= 10 && pdu_size == 10u + at(9);
  if (!fits) return exception(3);
  // Function 23 is refused whole here, its read part included.
  if (write && !may_write) return exception(1);

  Registers r = given;
  const int address = word(1);
  if (function == 1 || function == 2) {
    const int count = word(3), size = function == 1 ? kCoils : kDiscrete;
    // The count is judged before the range: 2001 inputs give exception 3, 27 give exception 2.
    if (count < 1 || count > 2000) return exception(3);
    if (address + count > size) return exception(2);
    std::vector<std::uint8_t> pdu{static_cast<std::uint8_t>(function),
                                  static_cast<std::uint8_t>((count + 7) / 8)};
    for (int i = 0; i < count; ++i) {
      if (i % 8 == 0) pdu.push_back(0);
      const int bit = function == 1 ? r.coils[address + i] : r.discrete[address + i];
      // The lowest address takes the lowest bit: coils on, off, on give 0x05.
      if (bit != 0) pdu.back() |= static_cast<std::uint8_t>(1 << (i % 8));
    }
    return reply(pdu);
  }
  if (function == 3 || function == 4) {
    const int count = word(3), size = function == 3 ? kHolding : kInputs;
    if (count < 1 || count > 125) return exception(3);
    if (address + count > size) return exception(2);
    std::vector<std::uint8_t> pdu{static_cast<std::uint8_t>(function),
                                  static_cast<std::uint8_t>(2 * count)};
    for (int i = 0; i < count; ++i) {
      const int v = function == 3 ? r.holding[address + i] : r.inputs[address + i];
      pdu.push_back(static_cast<std::uint8_t>(v >> 8));
      pdu.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    return reply(pdu);
  }
  // Writes: what was written, judged value by value.
  bool mode_written = false, outputs_written = false;
  std::vector<std::uint8_t> pdu;
  if (function == 5) {
    // For a single write the address is judged before the value.
    if (address >= kCoils) return exception(2);
    const int v = word(3);
    if (v != 0xFF00 && v != 0) return exception(3);
    r.coils[address] = v != 0;
    outputs_written = true;
    pdu.assign(adu.begin() + 7, adu.end());
  } else if (function == 15) {
    const int count = word(3);
    if (count < 1 || count > 1968) return exception(3);
    if (address + count > kCoils) return exception(2);
    // Bits beyond the count are ignored: 0xFD with a count of 3 writes 1, 0, 1.
    for (int i = 0; i < count; ++i) r.coils[address + i] = (at(6 + i / 8) >> (i % 8)) & 1;
    outputs_written = true;
    pdu.assign(adu.begin() + 7, adu.begin() + 12);
  } else {
    // These defaults serve function 6: one value, at PDU byte 3.
    int first = address, count = 1, values = 3;
    int read_first = 0, read_count = 0;
    if (function == 16) {
      count = word(3);
      values = 6;
      if (count < 1 || count > 123 || at(5) != 2 * count) return exception(3);
      if (address + count > kHolding) return exception(2);
    } else if (function == 23) {
      read_first = address;
      read_count = word(3);
      first = word(5);
      count = word(7);
      values = 10;
      if (count < 1 || count > 121 || read_count < 1 || read_count > 125 || at(9) != 2 * count)
        return exception(3);
      if (read_first + read_count > kHolding || first + count > kHolding) return exception(2);
    } else if (address >= kHolding) {
      return exception(2);
    }
    for (int i = 0; i < count; ++i) {
      const int v = word(values + 2 * i);
      // Register 0 takes 0 to 3, the others 0 or 1. Values 2, 1, 5 from register 0 on fail at the
      // third, and the first two are dropped with the copy.
      if (v > (first + i == 0 ? 3 : 1)) return exception(3);
      r.holding[first + i] = static_cast<std::uint16_t>(v);
      (first + i == 0 ? mode_written : outputs_written) = true;
    }
    if (function == 6) {
      pdu.assign(adu.begin() + 7, adu.end());
    } else if (function == 16) {
      pdu.assign(adu.begin() + 7, adu.begin() + 12);
    } else {
      // The read part comes from the copy, after the write: a register both written and read shows
      // its new value.
      pdu = {23, static_cast<std::uint8_t>(2 * read_count)};
      for (int i = 0; i < read_count; ++i) {
        pdu.push_back(static_cast<std::uint8_t>(r.holding[read_first + i] >> 8));
        pdu.push_back(static_cast<std::uint8_t>(r.holding[read_first + i] & 0xFF));
      }
    }
  }
  Expected e = reply(pdu);
  ExpectedCommand c;
  if (mode_written) c.mode = r.holding[0];
  if (outputs_written) {
    // Written outputs from where they were written; the others as their coils stand.
    std::vector<int> outputs;
    const bool coils = function == 5 || function == 15;
    // A register write starts from the given coils, not from holding registers 1 to 3: with coils
    // 1, 0, 1, writing 0 to register 1 gives 0, 0, 1.
    for (int i = 0; i < 3; ++i) outputs.push_back(coils ? r.coils[i] : given.coils[i]);
    if (!coils) {
      const int first = function == 23 ? word(5) : address;
      const int count = function == 6 ? 1 : word(function == 23 ? 7 : 3);
      // Register a stands for output a - 1; register 0, the mode, is passed over.
      for (int a = first; a < first + count; ++a)
        if (a >= 1 && a <= 3) outputs[a - 1] = r.holding[a];
    }
    c.outputs = outputs;
  }
  e.command = c;
  return e;
}

}  // namespace oracle
