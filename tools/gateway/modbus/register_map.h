#pragma once
// The gateway's Modbus register map: ONE table, from which the server fills each unit's
// registers and judges its writes, and from which the README's table and the CSV are written.
// Addresses are the protocol's, counted from 0 (a client that counts from 1, like mbpoll by
// default, adds 1). A 32-bit value takes two registers, the high word first (big-endian word
// order, the common default) and each word big-endian, as every Modbus register is.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace toran::gateway::modbus {

enum class Table { kCoil, kDiscreteInput, kInputRegister, kHoldingRegister };
enum class Type { kBit, kInt16, kUInt16, kUInt32, kFloat32 };
enum class Access { kRead, kReadWrite };

// Where an entry's value comes from in a cabinet's snapshot.
enum class Source {
  kValue,         // the parameter's Value (index), as a float
  kValueCode,     // the parameter's Value (index) as a 16-bit integer
  kAlarm,         // the parameter's Alarm (index)
  kNoLink,        // 1 while the no-link fault stands
  kTamperContact, // 1 while the cabinet reports its tamper contact signal (piTamper.Value 1)
  kLinkState,     // 1 linked, 0 the no-link fault
  kReplyAge,      // seconds since the last reply taken
  kRequests,      // requests sent
  kReplies,       // replies taken
  kNumber,        // the object's number
  kCabinetClock,  // the cabinet's clock (piTime) as seconds since 1970-01-01 00:00 local time
  kSetMode,       // the commanded mode (piSetMode): holding register, writable 0 to 3
  kSetOutput,     // commanded output (index 0 to 2): coil and holding register, writable 0 or 1
};

struct Entry {
  Table table;
  int address;
  const char* name;
  Type type;
  const char* unit;  // unit or scale; empty: none
  Access access;
  const char* meaning;
  Source source;
  int index = 0;
};

// The whole map, in the order of tables and addresses.
std::span<const Entry> Map();

// How many addresses each table has: every address from 0 to its size - 1 is in the map.
int TableSize(Table table);
// Registers an entry takes.
int Words(Type type);

// The highest value a writable entry takes (its lowest is 0).
int WritableMaximum(const Entry& entry);
// The writable entry at a holding register or coil address, or null.
const Entry* WritableAt(Table table, int address);

const char* TableName(Table table);  // "input register", ...
const char* TypeName(Type type);     // "float32", ...
// The function codes that read (and write) the table: "04", "01 05 15", ...
const char* TableFunctions(Table table);

// The map as CSV (RFC 4180, a header line, CRLF line ends) and as a Markdown table.
std::string MapCsv();
std::string MapMarkdown();

}  // namespace toran::gateway::modbus
