// The host's exchange log decodes what crossed the line: a wrong offset here would send an
// integrator looking for a fault in the wrong frame field.
#include "host/exchange_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace toran::host;

TEST(ExchangeLog, DecodesRequestsAndReplies) {
  // Address "12", number 5, 15 June 2025 12:00:00, mode 2, outputs 1 and 3 on.
  const std::vector<std::uint8_t> request = {0x0E, 0x02, 0x31, 0x32, 0x05, 0x00, 0x00, 0x22,
                                             0x3F, 0x03, 0x07, 0x01, 0x19, 0xA2, 0x01};
  EXPECT_EQ(DescribeRequest(request),
            "address \"12\" number 5 clock 15.06 12:00:00/2025 mode 2 outputs 1 0 1");
  // The same clock as the cabinet counts it, fault 256, phase A and C signals, tamper, repoll.
  const std::vector<std::uint8_t> reply = {0x13, 0x00, 0x05, 0x00, 0x00, 0x22, 0x40,
                                           0x03, 0x07, 0x01, 0x19, 0xA2, 0x00, 0x01,
                                           0x1F, 0x0F, 0x00, 0x00, 0x01, 0x01};
  EXPECT_EQ(DescribeReply(reply),
            "clock 15.06 12:00:00/2025 mode 2 outputs 1 0 1 fault 256 checks A:1111 B:1000 "
            "C:1111 tamper 1 repoll 1");
  EXPECT_EQ(LogLine("12:00:00.000", "#5 A", "<- reply", std::vector<std::uint8_t>{0x13, 0x0A},
                    "fields", "taken"),
            "12:00:00.000  #5 A  <- reply  2 bytes: 13 0A | fields | taken");
}

TEST(ExchangeLog, SaysWhyBytesAreNoFrame) {
  struct Row {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool request;
    const char* text;
  } rows[] = {
      {"short request", {0x0C, 0x00}, true, "not a request: too short for a request"},
      {"request without marker",
       {0x0C, 0x00, 0x01, 0x00, 0x00, 0x21, 0, 0, 0, 0, 0x19, 0x00, 0x01},
       true,
       "not a request: no marker 0x22 before the clock"},
      {"short reply", std::vector<std::uint8_t>(19, 0x22), false, "shorter than a reply"},
      {"reply without marker", std::vector<std::uint8_t>(20, 0), false, "no marker 0x22 at byte 5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.request ? DescribeRequest(row.bytes) : DescribeReply(row.bytes), row.text);
  }
}

}  // namespace
