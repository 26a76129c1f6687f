// Whether a line carries the polls of its objects: how long an object may wait for a request
// and still be served, what an exchange takes on a line, and the check's capacity line.
#include "host/line_capacity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace toran::host;
using namespace std::chrono_literals;

// A limit below one, or one that is no number, still allows one retry; a poll period that is no
// number waits as long as any site could (no trap, no overflow).
TEST(LineCapacity, AnObjectMayWaitItsPollPeriodAndARetryForEachFailureItsLimitAllows) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    double poll, limit;
    std::chrono::milliseconds longest;
  } rows[] = {
      {"poll 10 s, limit 3", 10, 3, 40s},
      {"poll 60 s, limit 1", 60, 1, 70s},
      {"a fraction of a second", 0.5, 2, 20500ms},
      {"a limit of 0", 10, 0, 20s},
      {"a negative limit: never the fault", 10, -3, 20s},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LongestWithoutRequest(row.poll, row.limit), row.longest);
  }
  EXPECT_GT(LongestWithoutRequest(nan, 3), std::chrono::hours(24 * 365));
  EXPECT_GT(LongestWithoutRequest(10, nan), 10s);
}

ObjectConfig OnLine(const char* link, double poll, int gap_ms, int number) {
  ObjectConfig o;
  o.number = static_cast<std::int16_t>(number);
  o.address = "01";
  o.poll_seconds = poll;
  o.link = *ParseLink(link).line;
  o.timing.gap_limit_ms = gap_ms;
  return o;
}

std::vector<ObjectConfig> Many(const char* link, int count, double poll, int gap_ms) {
  std::vector<ObjectConfig> out;
  for (int i = 0; i < count; ++i) out.push_back(OnLine(link, poll, gap_ms, i + 1));
  return out;
}

// A request of 15 bytes and a reply of 20 at 9600 baud 8N1 take 36.5 ms, at 8E2 43.8 ms; on TCP
// only the gap limit counts.
TEST(LineCapacity, AnExchangeTakesItsBytesAtTheBaudRateAndTheGapLimit) {
  EXPECT_EQ(ExchangeTime(OnLine("serial /dev/ttyS0 9600 8N1", 10, 200, 1)), 236458us);
  EXPECT_EQ(ExchangeTime(OnLine("serial /dev/ttyS0 9600 8E2", 10, 200, 1)), 243750us);
  EXPECT_EQ(ExchangeTime(OnLine("tcp 127.0.0.1:4001", 10, 50, 1)), 50ms);
}

// Fair turns share an overloaded line among all its objects: 200 cabinets polled every 10 s on
// 9600 baud with a gap limit of 200 ms ask for 20 exchanges a second of the 4.2 the line
// carries, and every one of them waits a round of 47 s; at 115200 baud and 10 ms the same
// cabinets are served. Forty cabinets polled every second on an overloaded line wait a round of
// 3.5 s, longer than their poll period but within their retries: served.
TEST(LineCapacity, CountsTheObjectsThatFairTurnsCannotServe) {
  struct Row {
    const char* name;
    std::vector<ObjectConfig> objects;
    std::size_t unserved;
  } rows[] = {
      {"9600 baud, 200 cabinets", Many("serial /dev/ttyS0 9600 8N1", 200, 10, 200), 200},
      {"115200 baud, 10 ms", Many("serial /dev/ttyS0 115200 8N1", 200, 10, 10), 0},
      {"fast and slow", Many("serial /dev/ttyS0 9600 8N1", 40, 1, 50), 0},
      {"one on TCP", Many("tcp 127.0.0.1:4001", 1, 60, 200), 0},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<LineLoad> loads = LineLoads(row.objects);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].objects, row.objects.size());
    EXPECT_EQ(loads[0].unserved, row.unserved);
  }
  const std::vector<LineLoad> slow = LineLoads(Many("serial /dev/ttyS0 9600 8N1", 200, 10, 200));
  EXPECT_NEAR(slow[0].needed, 20.0, 1e-9);
  EXPECT_NEAR(slow[0].carried, 4.23, 0.01);
}

// Emulated cabinets have no line; objects on one port share it whatever its spelling; the line
// names the busiest and the lines that cannot serve their objects.
TEST(LineCapacity, TheCheckSaysWhichLineCannotServeItsObjects) {
  std::vector<ObjectConfig> site = Many("serial /dev/ttyS0 9600 8N1", 200, 10, 200);
  site.push_back(OnLine("tcp 10.0.0.7:4001", 60, 100, 300));
  site.push_back(ObjectConfig{});
  ASSERT_EQ(LineLoads(site).size(), 2u);
  const std::string text = CapacityText(site);
  EXPECT_NE(text.find("2 line(s), 201 object(s)"), std::string::npos) << text;
  EXPECT_NE(text.find("the busiest, serial /dev/ttyS0 9600 8N1, is asked for 20.0"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("200 object(s) cannot be served"), std::string::npos) << text;
  EXPECT_NE(text.find("200 of 200 on serial /dev/ttyS0 9600 8N1"), std::string::npos) << text;

  EXPECT_NE(CapacityText(Many("tcp 10.0.0.7:4001", 3, 60, 100)).find("every object is served"),
            std::string::npos);
  EXPECT_NE(CapacityText({ObjectConfig{}}).find("no real line"), std::string::npos);
}

}  // namespace
