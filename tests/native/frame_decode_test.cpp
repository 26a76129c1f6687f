// The offline decoder: bytes as a sniffer or the exchange log writes them, told apart and
// described field by field. A misread field would send an integrator after the wrong fault.
#include "host/frame_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace toran::host;

// Checks the path from pasted text to a field-by-field description. ReadHex turns words into bytes
// and notes in said whether the text itself named the frame's kind; DecodeFrame takes the bytes,
// optionally with that kind, and describes them or says why they fit no frame; RepliesInLog picks
// one object's reply bytes out of a saved log. Expected texts are compared whole, so spacing and
// line ends count too. This request is shared by two tests, once decoded freely and once wrongly
// declared a reply.
const std::vector<std::uint8_t> kRequest = {0x0E, 0x02, 0x31, 0x32, 0x05, 0x00, 0x00, 0x22,
                                            0x3F, 0x03, 0x07, 0x01, 0x19, 0xA2, 0x01};

TEST(FrameDecode, ReadsHexAsItIsWritten) {
  // On an error bytes is empty, even if good words came before the bad one, so half an input is
  // never decoded. The kind stays kUnknown unless the input is a log line with its direction
  // arrow.
  struct Row {
    const char* name;
    std::vector<std::string> words;
    std::vector<std::uint8_t> bytes;
    FrameKind said;
    std::string error;
  } rows[] = {
      {"spaced", {"0E", "02", "31"}, {0x0E, 0x02, 0x31}, FrameKind::kUnknown, ""},
      {"one word", {"0e0231"}, {0x0E, 0x02, 0x31}, FrameKind::kUnknown, ""},
      {"0x prefixes and commas",
       {"0x0E,0x2,", "0X31"},
       {0x0E, 0x02, 0x31},
       FrameKind::kUnknown,
       ""},
      {"a log line",
       {"12:00:00.000  #5 A  <- reply  3 bytes: 13 0A 22 | shorter than a reply | refused by "
        "ConvertToIn"},
       {0x13, 0x0A, 0x22},
       FrameKind::kReply,
       ""},
      {"dashes between bytes", {"13-00-05"}, {0x13, 0x00, 0x05}, FrameKind::kUnknown, ""},
      {"one digit alone is a byte",
       {"13", "5", "0x7"},
       {0x13, 0x05, 0x07},
       FrameKind::kUnknown,
       ""},
      // A padded front digit would shift every byte after it and still decode as some frame.
      {"an odd run of digits",
       {"130005000022400307011"},
       {},
       FrameKind::kUnknown,
       "\"130005000022400307011\" has 21 hex digits, an odd number: a byte is two digits (a "
       "digit is missing or extra)"},
      {"an odd run after 0x",
       {"0x130"},
       {},
       FrameKind::kUnknown,
       "\"0x130\" has 3 hex digits, an odd number: a byte is two digits (a digit is missing or "
       "extra)"},
      {"an odd run among good bytes",
       {"13 00 05 000"},
       {},
       FrameKind::kUnknown,
       "\"000\" has 3 hex digits, an odd number: a byte is two digits (a digit is missing or "
       "extra)"},
      {"not hex", {"0E", "zz"}, {}, FrameKind::kUnknown, "\"zz\" is not hex"},
      {"not hex beside a dash", {"0E-2g"}, {}, FrameKind::kUnknown, "\"2g\" is not hex"},
      {"nothing", {" "}, {}, FrameKind::kUnknown, "no bytes given"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // From a log line just the run between "bytes:" and the next bar is read, so the digits of its
    // time do not become bytes. Digits are counted without the 0x prefix: "0x130" has 3 and is
    // refused, while "0x2" has 1 and is the byte 0x02.
    const HexInput in = ReadHex(row.words);
    EXPECT_EQ(in.bytes, row.bytes);
    EXPECT_EQ(in.said, row.said);
    EXPECT_EQ(in.error, row.error);
  }
}

TEST(FrameDecode, DescribesEveryFieldOfARequest) {
  // The two address bytes shift what follows, so the marker is at 5 + 2 = 7. SecondsLeft is stored
  // low byte first: 3F 03 07 01 is 0x0107033F = 17236799, one second less than the 199.5 days from
  // 15 June noon to the end of the year. In 0xA2 the low bits give mode 2, and bits 7, 6 and 5 are
  // outputs 1, 2 and 3: on, off, on.
  EXPECT_EQ(DecodeFrame(kRequest),
            "request, 15 bytes: 0E 02 31 32 05 00 00 22 3F 03 07 01 19 A2 01\n"
            "  0         FrameLength    14 bytes follow\n"
            "  1         AddressLength  2\n"
            "  2-3       address        \"12\" (31 32)\n"
            "  4-5       number         5\n"
            "  6         (filler)       0x00\n"
            "  7         Marker         0x22\n"
            "  8-11      SecondsLeft    17236799: 15.06 12:00:00 of the device year 2025\n"
            "  12        YearOffset     25: 2025\n"
            "  13        ModeOutputs    0xA2: mode 2, output 1 on, output 2 off, output 3 on\n"
            "  14        (closing)      0x01\n");
}

TEST(FrameDecode, DescribesEveryFieldOfAReply) {
  // A reply's clock counts from 31622400: 166 days gone is 15 June at 00:00.
  const HexInput in = ReadHex({"13 00 05 00 00 22 00 AC 07 01 19 83 00 01 12 0F 00 00 01 00"});
  // The clock 00 AC 07 01 is 0x0107AC00 = 17280000, and 31622400 - 17280000 = 14342400 seconds,
  // which is 166 days. The fault 00 01 is low byte first, hence 256. ChecksAB is listed from bit 0
  // upwards, so 0x12 sets bit 1 (MidA) and bit 4 (InB).
  EXPECT_EQ(DecodeFrame(in.bytes),
            "reply, 20 bytes: 13 00 05 00 00 22 00 AC 07 01 19 83 00 01 12 0F 00 00 01 00\n"
            "  0-4       (not read)     13 00 05 00 00\n"
            "  5         Marker         0x22\n"
            "  6-9       SecondsLeft    17280000: 15.06 00:00:00 of the device year 2025\n"
            "  10        YearOffset     25: 2025\n"
            "  11        ModeOutputs    0x83: mode 3, output 1 on, output 2 off, output 3 off\n"
            "  12-13     FaultCode      256\n"
            "  14        ChecksAB       0x12: InA 0 MidA 1 OutA1 0 OutA2 0 InB 1 MidB 0 OutB1 0 "
            "OutB2 0\n"
            "  15        ChecksC        0x0F: InC 1 MidC 1 OutC1 1 OutC2 1\n"
            "  16-17     (not read)     00 00\n"
            "  18        TamperFlags    0x01: contact signal set\n"
            "  19        RepollFlag     0x00: none\n");
}

TEST(FrameDecode, SaysWhyBytesAreNeitherFrame) {
  // With kUnknown both kinds are tried and both refusals are printed. With a kind given, the other
  // is not tried: kRequest declared a reply gets the reply's reason alone, although it would
  // decode as a request.
  struct Row {
    const char* name;
    std::vector<std::uint8_t> bytes;
    FrameKind said;
    std::string text;
  } rows[] = {
      {"too short",
       {0x13, 0x00, 0x05},
       FrameKind::kUnknown,
       "3 bytes: 13 00 05\n  not a request: too short for a request\n"
       "  not a reply: too short: 3 bytes, a reply has 20\n"},
      {"no marker", std::vector<std::uint8_t>(20, 0x00), FrameKind::kUnknown,
       "20 bytes: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
       "  not a request: length bytes disagree with the bytes received\n"
       "  not a reply: no marker 0x22 at byte 5: it holds 0x00\n"},
      {"a request logged as a reply", kRequest, FrameKind::kReply,
       "15 bytes: 0E 02 31 32 05 00 00 22 3F 03 07 01 19 A2 01\n"
       "  not a reply: too short: 15 bytes, a reply has 20\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DecodeFrame(row.bytes, row.said), row.text);
  }
}

// A saved log's replies to one object, for the cabinet to send again: the object's own and
// nothing else (not #10's for #1, not its requests).
TEST(FrameDecode, TakesAnObjectsRepliesFromASavedLog) {
  // Mixes CRLF and bare LF line ends, and includes a line for #1 that carries no frame. Object #10
  // is there because a match on the prefix "#1" would take its bytes as well.
  const std::string log =
      "12:00:00.000  #1 A  -> request  13 bytes: 0C 00 01 00 00 22 00 00 00 00 19 A2 01 | x\r\n"
      "12:00:00.001  #1 A  <- reply    3 bytes: 13 00 01 | shorter than a reply | refused\r\n"
      "12:00:00.002  #10 B  <- reply    2 bytes: 13 0A | shorter than a reply | refused\r\n"
      "12:00:00.003  #1 A  ConvertToIn 0 | changed piLinkFailures 1 -> 0\r\n"
      "12:00:01.001  #1 A  <- reply    2 bytes: 22 22 | shorter than a reply | refused\n";
  // The replies keep the order of the log, and short ones are taken too: bytes are returned as
  // logged, without being judged as frames.
  EXPECT_EQ(RepliesInLog(log, 1),
            (std::vector<std::vector<std::uint8_t>>{{0x13, 0x00, 0x01}, {0x22, 0x22}}));
  // An object that does not occur in the log gives an empty list.
  EXPECT_TRUE(RepliesInLog(log, 2).empty());
}

}  // namespace
