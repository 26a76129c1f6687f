#pragma once
// The gateway's answer to one Modbus TCP request: a whole request (its MBAP header and PDU,
// as long as its length field says) in, the reply out. Functions 1, 2, 3, 4, 5, 6, 15, 16 and 23
// are served by libmodbus (modbus_reply) from the unit's registers filled just before; the
// gateway's own rules come around it:
//   - a unit id that names no cabinet: exception 0x0B (gateway target device failed to respond);
//   - any other function: 01 (illegal function);
//   - a PDU whose length is not what its function and its byte count say: 03 (illegal value);
//   - a write when the gateway is read-only, or from a client not allowed to write: 01;
//   - an address outside the map: 02, a quantity outside the function's limits: 03 (libmodbus);
//   - a written value outside its range (mode 0 to 3, an output 0 or 1): 03, nothing changed.
// A write that is taken goes to the cabinet as the control window's does (UnitDirectory).
// libmodbus writes its replies to a socket; here that socket is one end of a socket pair that
// the handler reads back at once, so the transport stays the server's own.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/gateway/modbus/unit_image.h"
#include "tools/gateway/site.h"

namespace toran::gateway::modbus {

class UnitDirectory {
 public:
  // Fills the unit's registers as they stand now; false when no cabinet is that unit.
  virtual bool Fill(int unit, modbus_mapping_t* into) = 0;
  virtual CommandRefusal Command(int unit, const CabinetCommand& command) = 0;

 protected:
  ~UnitDirectory() = default;
};

struct Answer {
  std::vector<std::uint8_t> reply;  // the reply ADU; empty: none can be given
  int exception = 0;                // the exception code replied, 0 for a normal reply
  bool write = false;               // the request was a write function
  std::string what;                 // for the log of a write: what was taken, or why not
  bool taken = false;               // the write was taken
};

class RequestHandler {
 public:
  explicit RequestHandler(UnitDirectory& units);
  ~RequestHandler();
  RequestHandler(const RequestHandler&) = delete;
  RequestHandler& operator=(const RequestHandler&) = delete;

  // adu: at least the 7 bytes of the header and the function code. may_write: whether this
  // client may write (read_only and the allowed writers already weighed).
  Answer Handle(std::span<const std::uint8_t> adu, bool may_write);

 private:
  std::vector<std::uint8_t> Reply(std::span<const std::uint8_t> adu);
  Answer Exception(std::span<const std::uint8_t> adu, int code, bool write, std::string what);
  Answer Write(std::span<const std::uint8_t> adu, std::vector<std::uint8_t> reply, int unit);

  UnitDirectory& units_;
  modbus_t* context_ = nullptr;
  int pair_[2] = {-1, -1};  // [0] libmodbus writes its replies here, [1] they are read back
  Mapping scratch_;
};

// The exception reply to a request: its transaction and unit, function | 0x80, the code.
std::vector<std::uint8_t> ExceptionReply(std::span<const std::uint8_t> adu, int code);

}  // namespace toran::gateway::modbus
