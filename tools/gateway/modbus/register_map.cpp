/*
 * Lays out the Modbus address table of one cabinet as a list of entries, built once on first use
 * and unchanged after that. The sizes, the search for a writable address and the CSV and Markdown
 * listings all walk this one list, so an entry added in BuildMap shows up in each of them. Input
 * register addresses come partly from a running counter, so the order of the steps there decides
 * what clients find at which address.
 */
#include "tools/gateway/modbus/register_map.h"

#include <array>
#include <vector>

namespace toran::gateway::modbus {
namespace {

constexpr Table kCoil = Table::kCoil, kDiscrete = Table::kDiscreteInput,
                kInput = Table::kInputRegister, kHolding = Table::kHoldingRegister;
constexpr Access kR = Access::kRead, kRW = Access::kReadWrite;

// The 24 parameters: their names and what their Value and Alarm mean.
struct Parameter {
  const char* name;
  const char* unit;
  const char* value;
  const char* alarm;
};
// The position in this array is the parameter's index throughout BuildMap: it sets the alarm's
// discrete input and the float's registers, and goes into the entry beside its source. piMode, at
// 2, has its alarm at discrete input 2 and its float at input registers 4-5. Moving a row
// therefore moves published addresses and must be matched in the code calls below.
constexpr Parameter kParameters[24] = {
    {"piTime", "days since 1899-12-30 (host date-time, local)",
     "the cabinet's clock from its last reply; -1 none yet (a float holds it to about 6 minutes: "
     "see the cabinet clock register)",
     "always 0"},
    {"piFault", "code", "fault code the cabinet reports, 0 none; 1 while the link is lost",
     "1 while the fault code is above 0"},
    {"piMode", "mode", "control mode the cabinet reports: 0 autonomous, 1 coordinated, "
                       "2 dispatcher, 3 independent; -1 none yet",
     "1 while it differs from the commanded mode"},
    {"piOut1", "0/1", "reported state of output 1", "1 while it differs from the commanded one under coordinated or dispatcher control"},
    {"piOut2", "0/1", "reported state of output 2", "as piOut1, against output 2"},
    {"piOut3", "0/1", "reported state of output 3", "as piOut1, against output 3"},
    {"piInA", "0/1", "input check signal, phase A", "by its check mode"},
    {"piInB", "0/1", "input check signal, phase B", "by its check mode"},
    {"piInC", "0/1", "input check signal, phase C", "by its check mode"},
    {"piMidA", "0/1", "intermediate check signal, phase A", "by its check mode"},
    {"piMidB", "0/1", "intermediate check signal, phase B", "by its check mode"},
    {"piMidC", "0/1", "intermediate check signal, phase C", "by its check mode"},
    {"piOutA1", "0/1", "output check signal A1", "by its check mode"},
    {"piOutA2", "0/1", "output check signal A2", "by its check mode"},
    {"piOutB1", "0/1", "output check signal B1", "by its check mode"},
    {"piOutB2", "0/1", "output check signal B2", "by its check mode"},
    {"piOutC1", "0/1", "output check signal C1", "by its check mode"},
    {"piOutC2", "0/1", "output check signal C2", "by its check mode"},
    {"piLinkFailures", "requests", "requests sent since the last reply", "not used (0)"},
    {"piSetMode", "mode", "commanded control mode, 0 to 3", "not used (0)"},
    {"piSetOut1", "0/1", "commanded state of output 1", "not used (0)"},
    {"piSetOut2", "0/1", "commanded state of output 2", "not used (0)"},
    {"piSetOut3", "0/1", "commanded state of output 3", "not used (0)"},
    {"piTamper", "0/1", "tamper contact signal the cabinet reports", "by the tamper mode"},
};

// The names of the entries built from the parameters, kept for as long as the map.
struct Names {
  // BuildMap hands out c_str() pointers into these strings, so they must not be changed or moved
  // once the map is built.
  std::string value[24], code[24], alarm[24], value_meaning[24], alarm_meaning[24];
  Names() {
    for (int i = 0; i < 24; ++i) {
      // The suffix keeps the float and the 16-bit code of one parameter apart in the input
      // register table: piMode.Value and piMode.
      value[i] = std::string(kParameters[i].name) + ".Value";
      code[i] = std::string(kParameters[i].name);
      alarm[i] = std::string(kParameters[i].name) + ".Alarm";
      value_meaning[i] = kParameters[i].value;
      alarm_meaning[i] = std::string("alarm of ") + kParameters[i].name + ": " +
                         kParameters[i].alarm;
    }
  }
};

std::vector<Entry> BuildMap() {
  // Static, since the entries are built from pointers into it. It is complete before the map in
  // Map() is, so it is also destroyed after it.
  static const Names names;
  std::vector<Entry> map;
  // Coils: the commanded outputs.
  for (int i = 0; i < 3; ++i) {
    static const char* const kNames[3] = {"set_output_1", "set_output_2", "set_output_3"};
    static const char* const kMeanings[3] = {
        "commanded output 1 (piSetOut1): a write is sent with the next request",
        "commanded output 2 (piSetOut2): a write is sent with the next request",
        "commanded output 3 (piSetOut3): a write is sent with the next request"};
    // The last field is the output's index, 0 to 2. The holding registers below use the same
    // source and index, so both tables reach the same commanded output.
    map.push_back({kCoil, i, kNames[i], Type::kBit, "0/1", kRW, kMeanings[i], Source::kSetOutput, i});
  }
  // Discrete inputs: the 24 alarms, the no-link fault, the tamper contact.
  for (int i = 0; i < 24; ++i)
    map.push_back({kDiscrete, i, names.alarm[i].c_str(), Type::kBit, "0/1", kR,
                   names.alarm_meaning[i].c_str(), Source::kAlarm, i});
  // The first address after the 24 alarms, which take 0 to 23.
  map.push_back({kDiscrete, 24, "no_link", Type::kBit, "0/1", kR,
                 "1 while the no-link fault stands (the failure limit of unanswered requests "
                 "reached); the other values are then the last ones received",
                 Source::kNoLink});
  map.push_back({kDiscrete, 25, "tamper_contact", Type::kBit, "0/1", kR,
                 "1 while the cabinet reports its tamper contact signal (the door)",
                 Source::kTamperContact});
  // Holding registers: the commanded mode and outputs.
  map.push_back({kHolding, 0, "set_mode", Type::kUInt16, "mode", kRW,
                 "commanded control mode (piSetMode): 0 autonomous, 1 coordinated, 2 dispatcher, "
                 "3 independent (no more exchanges until another mode is written); 65535 while "
                 "it is none of them",
                 Source::kSetMode});
  for (int i = 0; i < 3; ++i) {
    static const char* const kNames[3] = {"set_output_1", "set_output_2", "set_output_3"};
    // Shifted by one because register 0 holds the mode: set_output_2 is coil 1 but holding
    // register 2, with index 1 in both.
    map.push_back({kHolding, 1 + i, kNames[i], Type::kUInt16, "0/1", kRW,
                   "commanded output, as the coil of the same number", Source::kSetOutput, i});
  }
  // Input registers: the 24 values as floats, then the block of 16-bit codes and states.
  for (int i = 0; i < 24; ++i)
    map.push_back({kInput, 2 * i, names.value[i].c_str(), Type::kFloat32, kParameters[i].unit, kR,
                   names.value_meaning[i].c_str(), Source::kValue, i});
  // The first register after the floats: 24 values of two registers each fill 0 to 47.
  int at = 48;
  // Each call takes the next register, so the calls below are the layout. A call put in between
  // shifts every later address; a new entry belongs at the end. The name and unit come from the
  // parameter at the index, only the meaning is given here.
  const auto code = [&](int index, const char* meaning) {
    map.push_back({kInput, at++, names.code[index].c_str(), Type::kInt16, kParameters[index].unit,
                   kR, meaning, Source::kValueCode, index});
  };
  // Index 0, piTime, gets no code; the clock to the second is in cabinet_clock at the end of the
  // block.
  code(1, "fault code (piFault), -1 none yet");
  code(2, "reported control mode (piMode), -1 none yet");
  for (int i = 3; i <= 5; ++i) code(i, "reported output state, -1 none yet");
  // Indices 6 to 17 are the twelve check signals, piInA to piOutC2, at registers 53 to 64.
  for (int i = 6; i <= 17; ++i) code(i, "check signal, -1 none yet");
  // Out of index order: the tamper signal takes register 65 and piLinkFailures 66, so an address
  // here cannot be worked out from the parameter's index alone.
  code(23, "tamper contact signal (piTamper), -1 none yet");
  code(18, "requests sent since the last reply (piLinkFailures)");
  code(19, "commanded control mode (piSetMode)");
  for (int i = 20; i <= 22; ++i) code(i, "commanded output state");
  map.push_back({kInput, at++, "link", Type::kUInt16, "0/1", kR,
                 "1 linked, 0 while the no-link fault stands", Source::kLinkState});
  map.push_back({kInput, at++, "seconds_since_reply", Type::kUInt16, "s", kR,
                 "seconds since the last reply taken; 65535 none yet (or longer ago)",
                 Source::kReplyAge});
  // A 32-bit entry covers two registers, so the counter moves by two after it: requests is at
  // 73-74 and replies at 75-76.
  map.push_back({kInput, at, "requests", Type::kUInt32, "count", kR,
                 "requests sent to the cabinet since the gateway started", Source::kRequests});
  at += 2;
  map.push_back({kInput, at, "replies", Type::kUInt32, "count", kR,
                 "replies taken from the cabinet since the gateway started", Source::kReplies});
  at += 2;
  map.push_back({kInput, at++, "number", Type::kInt16, "", kR, "the object's number",
                 Source::kNumber});
  // The last entry, at 78-79; the counter is not moved past it, so whatever is appended must first
  // add 2.
  map.push_back({kInput, at, "cabinet_clock", Type::kUInt32, "s since 1970-01-01 00:00 local",
                 kR, "the cabinet's clock from its last reply, to the second; 0 none yet",
                 Source::kCabinetClock});
  return map;
}

}  // namespace

std::span<const Entry> Map() {
  // The language makes this initialisation happen once, even with several callers. The vector is
  // never changed afterwards, so the span and pointers to its entries stay valid until the program
  // ends.
  static const std::vector<Entry> map = BuildMap();
  return map;
}

int Words(Type type) {
  return type == Type::kUInt32 || type == Type::kFloat32 ? 2 : 1;
}

// The end of the entry that reaches furthest, not the number of entries: the input registers end
// with cabinet_clock at 78 plus 2 words, so 80. A gap between entries would count as part of the
// table, and a table with no entries gives 0.
int TableSize(Table table) {
  int size = 0;
  for (const Entry& e : Map())
    if (e.table == table) size = std::max(size, e.address + Words(e.type));
  return size;
}

// Meant for entries that can be written: the mode goes up to 3, and the other writable entries are
// outputs, 0 or 1. A new writable source with a wider range needs its own case, or it is held to
// 1.
int WritableMaximum(const Entry& entry) {
  return entry.source == Source::kSetMode ? 3 : 1;
}

// Matches the entry's first address only. That is enough while each writable entry is one bit or
// one register; the second register of a two-word entry would give null, as a read-only or unknown
// address does.
const Entry* WritableAt(Table table, int address) {
  for (const Entry& e : Map())
    if (e.table == table && e.address == address && e.access == Access::kReadWrite) return &e;
  return nullptr;
}

const char* TableName(Table table) {
  switch (table) {
    case Table::kCoil: return "coil";
    case Table::kDiscreteInput: return "discrete input";
    case Table::kInputRegister: return "input register";
    case Table::kHoldingRegister: return "holding register";
  }
  // Reached only by a value outside the enumeration. With no default in the switch, compilers can
  // warn when a new table is left without a name.
  return "";
}

const char* TypeName(Type type) {
  switch (type) {
    case Type::kBit: return "bit";
    case Type::kInt16: return "int16";
    case Type::kUInt16: return "uint16";
    case Type::kUInt32: return "uint32";
    case Type::kFloat32: return "float32";
  }
  return "";
}

// Function codes in decimal, the reading ones first: 15, 16 and 23 would be 0F, 10 and 17 in
// hexadecimal.
const char* TableFunctions(Table table) {
  switch (table) {
    case Table::kCoil: return "01 05 15";
    case Table::kDiscreteInput: return "02";
    case Table::kInputRegister: return "04";
    case Table::kHoldingRegister: return "03 06 16 23";
  }
  return "";
}

namespace {

std::string AddressText(const Entry& e) {
  std::string a = std::to_string(e.address);
  // Both registers of a two-word value are shown, as 4-5 for piMode.Value.
  if (Words(e.type) == 2) a += "-" + std::to_string(e.address + 1);
  return a;
}

std::string Csv(std::string_view field) {
  // A field is quoted only when it holds a separator, a quote or a line break: 0/1 stays bare,
  // while a meaning with a comma is wrapped whole. Quotes inside are doubled, so a reader can tell
  // them from the closing one.
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string out = "\"";
  for (const char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

// One row per entry in map order, under a header whose columns must keep the order of the fields
// joined below. Rows end in CR LF.
std::string MapCsv() {
  std::string out = "table,functions,address,name,type,unit,access,meaning\r\n";
  for (const Entry& e : Map()) {
    out += Csv(TableName(e.table)) + "," + Csv(TableFunctions(e.table)) + "," +
           Csv(AddressText(e)) + "," + Csv(e.name) + "," + Csv(TypeName(e.type)) + "," +
           Csv(e.unit) + "," + (e.access == Access::kRead ? "read" : "read/write") + "," +
           Csv(e.meaning) + "\r\n";
  }
  return out;
}

std::string MapMarkdown() {
  std::string out = "| Table (functions) | Address | Name | Type | Unit or scale | Access | Meaning |\n"
                    "|---|---|---|---|---|---|---|\n";
  for (const Entry& e : Map()) {
    std::string meaning = e.meaning;
    // A bare bar would end the table cell. The search goes on at p + 2, past the backslash and the
    // bar just written; from p + 1 it would find the same bar again and never finish. The other
    // cells go in as they are, so names and units must hold no bar.
    for (std::size_t p = meaning.find('|'); p != std::string::npos; p = meaning.find('|', p + 2))
      meaning.replace(p, 1, "\\|");
    out += std::string("| ") + TableName(e.table) + " (" + TableFunctions(e.table) + ") | " +
           AddressText(e) + " | `" + e.name + "` | " + TypeName(e.type) + " | " + e.unit + " | " +
           (e.access == Access::kRead ? "read" : "read/write") + " | " + meaning + " |\n";
  }
  return out;
}

}  // namespace toran::gateway::modbus
