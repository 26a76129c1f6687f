// The Modbus server's lines about its clients: a flood of one kind is cut to its bound and
// counted, and never hides a line of another kind; what was left out is said once, and the
// next line starts a new allowance.
#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <string>
#include <vector>

#include "tools/gateway/modbus/connection_log.h"

namespace {

using toran::gateway::modbus::ConnectionLog;

TEST(ModbusConnectionLog, EachKindBoundedAndWhatWasLeftOutCounted) {
  asio::io_context context;
  std::vector<std::string> lines;
  ConnectionLog log(context.get_executor(), [&](const std::string& l) { lines.push_back(l); });
  const int flood = ConnectionLog::kLinesPerKind + 1000;
  for (int i = 0; i < flood; ++i) {
    log.Line("connected", "client " + std::to_string(i) + " connected");
    log.Line("disconnected", "client " + std::to_string(i) + " disconnected");
  }
  log.Line("closed idle", "client 7 idle for 60 s: closed");
  ASSERT_EQ(lines.size(), 2u * ConnectionLog::kLinesPerKind + 1);
  EXPECT_EQ(lines.back(), "client 7 idle for 60 s: closed");

  log.Flush();
  ASSERT_EQ(lines.size(), 2u * ConnectionLog::kLinesPerKind + 2);
  const std::string& said = lines.back();
  EXPECT_NE(said.find("2000 more line(s) about clients left out"), std::string::npos) << said;
  EXPECT_NE(said.find("1000 connected, 1000 disconnected"), std::string::npos) << said;

  // Said once; the next line opens a new window with a whole allowance.
  log.Flush();
  log.Line("connected", "client again connected");
  ASSERT_EQ(lines.size(), 2u * ConnectionLog::kLinesPerKind + 3);
  EXPECT_EQ(lines.back(), "client again connected");
}

}  // namespace
