/*
 * Answers one Modbus TCP request at a time. Handle has the unit's registers filled into a scratch
 * mapping, weighs the gateway's own refusals in a fixed order, then lets libmodbus work on that
 * mapping and reads its reply back through a socket pair. A write accepted by libmodbus has
 * changed the scratch registers alone; Write judges the values there and commands the cabinet.
 * Context, socket pair and mapping are shared by successive requests, so one must be finished
 * before the next begins.
 */
#include "tools/gateway/modbus/request_handler.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "tools/gateway/log_texts.h"
#include "tools/gateway/modbus/register_map.h"

namespace toran::gateway::modbus {
namespace {

// The unit id is the last of these bytes, at offset 6, so the PDU with its function code starts at
// offset 7.
constexpr int kHeader = 7;  // MBAP: transaction, protocol, length, unit

bool Served(int function) {
  switch (function) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 15: case 16: case 23:
      return true;
    default:
      return false;
  }
}

bool IsWrite(int function) {
  return function == 5 || function == 6 || function == 15 || function == 16 || function == 23;
}

// Big-endian: bytes 0x01 0x2C give 300. The caller must have made sure that at + 1 lies within the
// PDU.
int Word(std::span<const std::uint8_t> pdu, std::size_t at) {
  return pdu[at] << 8 | pdu[at + 1];
}

// Whether the PDU holds exactly what its function and its byte count call for.
bool LengthFits(std::span<const std::uint8_t> pdu) {
  switch (pdu[0]) {
    case 15: {
      if (pdu.size() < 6) return false;
      const int quantity = Word(pdu, 3);
      // Coils are packed eight to a byte, rounded up: 10 coils need (10 + 7) / 8 = 2 bytes, so the
      // PDU is 8 bytes long.
      return pdu.size() == 6u + pdu[5] && pdu[5] == (quantity + 7) / 8;
    }
    case 16:
      return pdu.size() >= 6 && pdu.size() == 6u + pdu[5];
    case 23:
      return pdu.size() >= 10 && pdu.size() == 10u + pdu[9];
    default:
      // Functions 1 to 6 are a function code, a two-byte address and a two-byte quantity or value.
      return pdu.size() == 5;
  }
}

}  // namespace

std::vector<std::uint8_t> ExceptionReply(std::span<const std::uint8_t> adu, int code) {
  // The length field of 3 counts the unit, the function and the code. The request needs at least 8
  // bytes, as its function code is read at offset 7; function 3 comes back as 0x83.
  return {adu[0], adu[1], 0, 0, 0, 3, adu[6], static_cast<std::uint8_t>(adu[7] | 0x80),
          static_cast<std::uint8_t>(code)};
}

RequestHandler::RequestHandler(UnitDirectory& units) : units_(units), scratch_(NewMapping()) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair_) != 0 || !scratch_)
    throw std::runtime_error("cannot set up the Modbus request handler");
  context_ = modbus_new_tcp("127.0.0.1", 502);  // never connected: only its protocol serves
  if (context_ == nullptr) throw std::runtime_error("libmodbus: no TCP context");
  // libmodbus takes this end for its connection, so what modbus_reply sends can be read at
  // pair_[1].
  modbus_set_socket(context_, pair_[0]);
  // libmodbus waits one response timeout before some exception replies (to flush a serial
  // line); here nothing is to be flushed, and nothing may wait.
  modbus_set_response_timeout(context_, 0, 1);
}

RequestHandler::~RequestHandler() {
  // modbus_free leaves the socket open, so both ends of the pair are closed here.
  if (context_ != nullptr) modbus_free(context_);
  for (const int fd : pair_)
    if (fd >= 0) close(fd);
}

std::vector<std::uint8_t> RequestHandler::Reply(std::span<const std::uint8_t> adu) {
  // libmodbus reads the request within its longest frame: the rest of that room stays zero.
  std::array<std::uint8_t, MODBUS_TCP_MAX_ADU_LENGTH> request{};
  // The copy fits because Handle has turned away requests longer than the array.
  std::copy(adu.begin(), adu.end(), request.begin());
  std::vector<std::uint8_t> reply;
  const int sent =
      modbus_reply(context_, request.data(), static_cast<int>(adu.size()), scratch_.get());
  // modbus_reply gives the number of bytes sent or -1; without a usable count the empty vector
  // tells Handle that there is no reply.
  if (sent <= 0 || sent > MODBUS_TCP_MAX_ADU_LENGTH) return reply;
  // The reply is in the pair's buffer whole: one read of exactly its bytes takes it.
  reply.resize(static_cast<std::size_t>(sent));
  std::size_t got = 0;
  // MSG_DONTWAIT keeps a missing byte from blocking the caller; whatever did arrive is returned,
  // cut to its real length.
  while (got < reply.size()) {
    const ssize_t n = recv(pair_[1], reply.data() + got, reply.size() - got, MSG_DONTWAIT);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  reply.resize(got);
  return reply;
}

Answer RequestHandler::Exception(std::span<const std::uint8_t> adu, int code, bool write,
                                 std::string what) {
  return {ExceptionReply(adu, code), code, write, std::move(what)};
}

Answer RequestHandler::Handle(std::span<const std::uint8_t> adu, bool may_write) {
  if (adu.size() < kHeader + 1 || adu.size() > MODBUS_TCP_MAX_ADU_LENGTH) return {};
  const int unit = adu[6];
  const std::span<const std::uint8_t> pdu = adu.subspan(kHeader);
  const int function = pdu[0];
  const bool write = IsWrite(function);
  // The unit is looked up before the function is judged, so an unknown unit gets 0x0B even for a
  // function that is not served.
  if (!units_.Fill(unit, scratch_.get()))
    return Exception(adu, MODBUS_EXCEPTION_GATEWAY_TARGET, write,
                     Say(LogText::kWriteNoUnit, {std::to_string(unit)}));
  if (!Served(function))
    return Exception(adu, MODBUS_EXCEPTION_ILLEGAL_FUNCTION, false, "");
  // This must come before Write, which reads addresses and quantities at fixed offsets. It also
  // precedes the permission check: a malformed write gets 03 whether or not the client may write.
  if (!LengthFits(pdu))
    return Exception(adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE, write,
                     Say(LogText::kWriteBadLength));
  if (write && !may_write)
    return Exception(adu, MODBUS_EXCEPTION_ILLEGAL_FUNCTION, true,
                     Say(LogText::kWriteNotAllowed));
  std::vector<std::uint8_t> reply = Reply(adu);
  if (reply.size() < kHeader + 2) return {};
  // An exception carries the function with its high bit set, so a refused write differs from its
  // function here: 16 returns as 0x90 with the code in the next byte. Replies to reads leave here
  // too.
  if (!write || reply[kHeader] != function) {
    const int code = (reply[kHeader] & 0x80) != 0 ? reply[kHeader + 1] : 0;
    return {std::move(reply), code, write,
            write ? Say(LogText::kWriteException, {std::to_string(code)}) : std::string()};
  }
  return Write(adu, std::move(reply), unit);
}

// The write has been done in the scratch registers: its values are judged there, and the
// cabinet is commanded only when every one of them is in range.
Answer RequestHandler::Write(std::span<const std::uint8_t> adu, std::vector<std::uint8_t> reply,
                             int unit) {
  const std::span<const std::uint8_t> pdu = adu.subspan(kHeader);
  const int function = pdu[0];
  // Function 23 names its read range first, so the address and quantity of its write stand at
  // offsets 5 and 7 instead of 1 and 3.
  const int first = Word(pdu, function == 23 ? 5 : 1);
  const int count = function == 5 || function == 6 ? 1 : Word(pdu, function == 23 ? 7 : 3);
  const bool coils = function == 5 || function == 15;
  const Table table = coils ? Table::kCoil : Table::kHoldingRegister;
  CabinetCommand command;
  std::array<int, 3> outputs{};
  // A command carries all three outputs or none, so writing one coil sends the other two along,
  // taken from coils 0 to 2.
  for (std::size_t i = 0; i < 3; ++i) outputs[i] = scratch_->tab_bits[i];  // the unwritten as they are
  bool output_written = false;
  std::string what;
  for (int address = first; address < first + count; ++address) {
    const Entry* entry = WritableAt(table, address);
    // An address without a writable entry is passed over: it is neither judged nor named in the
    // log text.
    if (entry == nullptr) continue;
    const int value = coils ? scratch_->tab_bits[address] : scratch_->tab_registers[address];
    what += std::string(what.empty() ? "" : ", ") + entry->name + " " + std::to_string(value);
    // Returning before Command refuses the request whole: a valid mode written together with an
    // output of 5 changes nothing at the cabinet.
    if (value < 0 || value > WritableMaximum(*entry))
      return Exception(adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE, true,
                       Say(LogText::kWriteOutside,
                           {entry->name, std::to_string(value),
                            std::to_string(WritableMaximum(*entry))}));
    if (entry->source == Source::kSetMode) {
      command.mode = value;
    } else {
      outputs[static_cast<std::size_t>(entry->index)] = value;
      output_written = true;
    }
  }
  // A write of the mode alone leaves the outputs out of the command.
  if (output_written) command.outputs = outputs;
  switch (units_.Command(unit, command)) {
    case CommandRefusal::kNone:
      // The normal reply from libmodbus goes out only once the cabinet's command is accepted; in
      // the other cases it is dropped for an exception built from the request.
      return {std::move(reply), 0, true, Say(LogText::kWriteTaken, {what}), true};
    case CommandRefusal::kReadOnly:
      return Exception(adu, MODBUS_EXCEPTION_ILLEGAL_FUNCTION, true, Say(LogText::kWriteReadOnly));
    case CommandRefusal::kOutOfRange:
      return Exception(adu, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE, true, Say(LogText::kWriteOutOfRange));
    case CommandRefusal::kUnknownCabinet:
      break;
  }
  return Exception(adu, MODBUS_EXCEPTION_GATEWAY_TARGET, true, Say(LogText::kWriteNoCabinet));
}

}  // namespace toran::gateway::modbus
