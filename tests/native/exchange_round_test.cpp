// The host's exchange round over the exports linked natively and the built-in emulated cabinet:
// what a host program sees through it, request by request; and over a real line, the objects
// of one line offered in their turns as soon as the line is free.
#include "host/exchange_round.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "device/catalogue.h"
#include "tests/native/cabinet_peer.h"

namespace {

using namespace toran::host;
using namespace toran::cabinet;
using namespace toran::exchange;
using toran::host::testing::CabinetPeer;

// Drives ExchangeRound with the linked plugin table and the cabinet emulated inside
// SimulatedObject, then reads back the object's values, its counters and the log. Offer makes a
// request when one is due and carries it through to the cabinet's answer; Take is given a finished
// LineReport instead. The clock is a fixed string, so log lines do not depend on the time of the
// run. Log lines are found by parts of their text, which makes their wording part of what is
// tested.
struct Round {
  PluginTable plugin = LinkedPluginTable();
  std::vector<std::string> log;
  // Built after plugin, which it is given, and bound to this Round's address through the log
  // callback: a copied Round would go on writing to the log of the first.
  ExchangeRound round{plugin, [] { return std::string("12:00:00.000"); },
                      [this](const std::string& line) { log.push_back(line); },
                      LastErrorAccess{}};
};

ObjectConfig Config(int number, const char* address) {
  ObjectConfig c;
  c.name = "cabinet";
  c.number = static_cast<std::int16_t>(number);
  c.address = address;
  c.mode = 2;
  // An uneven pattern, so that outputs swapped or all set alike show up in the values read back.
  c.outputs = {true, false, true};
  c.failure_limit = 3;
  return c;
}

// Empty captions shared by all the tests, which look at values and not at texts.
std::string Captions[24];

// Counts lines and not occurrences: a line that holds the part twice adds one.
int Count(const std::vector<std::string>& log, const std::string& part) {
  int n = 0;
  for (const std::string& line : log) n += line.find(part) != std::string::npos ? 1 : 0;
  return n;
}

TEST(ExchangeRound, ARequestTheCabinetAnswersIsTakenAndLogged) {
  Round r;
  SimulatedObject object(Config(4, "04"), "cabinet", "", Captions);
  r.round.Offer(object, 0, nullptr, -1);
  EXPECT_EQ(object.counts().requests, 1);
  EXPECT_EQ(object.counts().taken, 1);
  EXPECT_EQ(object.Value(toran::device::piLinkFailures), 0.0);
  EXPECT_EQ(object.Value(toran::device::piMode), 2.0);
  EXPECT_EQ(object.Value(toran::device::piOut1), 1.0);
  EXPECT_EQ(object.Value(toran::device::piOut2), 0.0);
  EXPECT_EQ(object.Value(toran::device::piOut3), 1.0);
  EXPECT_EQ(object.cabinet().state().mode, 2);
  EXPECT_EQ(Count(r.log, "-> request"), 1);
  EXPECT_EQ(Count(r.log, "taken by ConvertToIn"), 1);
  EXPECT_EQ(Count(r.log, "ConvertToIn 255 | changed"), 1);
  // Offered again at once: nothing is due, nothing is logged.
  const std::size_t lines = r.log.size();
  r.round.Offer(object, 0, nullptr, -1);
  EXPECT_EQ(object.counts().requests, 1);
  EXPECT_EQ(r.log.size(), lines);
}

TEST(ExchangeRound, ASilentCabinetReachesTheNoLinkFaultAtTheFailureLimit) {
  Round r;
  ObjectConfig c = Config(5, "05");
  c.cabinet.link_lost = true;
  SimulatedObject object(c, "cabinet", "", Captions);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("request " + std::to_string(i + 1));
    object.record()->Packs[0].LastExchange = 1.0;  // due at once, as a repoll
    r.round.Offer(object, 0, nullptr, -1);
    EXPECT_EQ(object.counts().requests, i + 1);
    EXPECT_EQ(object.counts().unanswered, i + 1);
    EXPECT_EQ(object.Value(toran::device::piFault), i == 2 ? 1.0 : 0.0);
  }
  EXPECT_EQ(Count(r.log, ": no-link fault"), 1);
}

TEST(ExchangeRound, AnIndependentObjectIsNeverOffered) {
  Round r;
  ObjectConfig c = Config(6, "06");
  // Mode 3 alone must keep Offer from making a request or writing a log line; the rest of the
  // configuration is that of an answered object.
  c.mode = 3;
  SimulatedObject object(c, "cabinet", "", Captions);
  r.round.Offer(object, 0, nullptr, -1);
  EXPECT_EQ(object.counts().requests, 0);
  EXPECT_TRUE(r.log.empty());
}

TEST(ExchangeRound, ALineReportGoesToConvertToInAsItCame) {
  Round r;
  SimulatedObject object(Config(5, "05"), "cabinet", "", Captions);
  LineReport silence;
  silence.line = "tcp 127.0.0.1:1";
  silence.object = 0;
  silence.end = ExchangeEnd::kTimeout;
  // The report is filled in by hand, so no connection is opened and the line's name serves only as
  // text for the log.
  r.round.Take(object, silence);
  EXPECT_EQ(object.counts().unanswered, 1);
  EXPECT_EQ(Count(r.log, "silence: no reply within 1000 ms on tcp 127.0.0.1:1"), 1);

  LineReport cut = silence;
  // Six bytes are the start of a reply but not a whole one. Bytes that came count as refused,
  // while no bytes at all count as unanswered.
  cut.reply = {0x13, 0x00, 0x05, 0x00, 0x00, 0x22};
  cut.end = ExchangeEnd::kGap;
  r.round.Take(object, cut);
  EXPECT_EQ(object.counts().refused, 1);
  EXPECT_EQ(Count(r.log, "refused by ConvertToIn; the gap limit ran out within the reply"), 1);
}

TEST(ExchangeRound, WithoutALogNothingIsWrittenButTheCountsStillAre) {
  PluginTable plugin = LinkedPluginTable();
  // A null log callback switches logging off; the exchange itself must run and be counted as
  // before.
  ExchangeRound round(plugin, [] { return std::string(); }, nullptr, LastErrorAccess{});
  EXPECT_FALSE(round.logging());
  SimulatedObject object(Config(4, "04"), "cabinet", "", Captions);
  round.Offer(object, 0, nullptr, -1);
  EXPECT_EQ(object.counts().requests, 1);
  EXPECT_EQ(object.counts().taken, 1);
}

// A host with no tick at all: the line's being free alone makes the next object in turn be
// offered a send. Four objects, the first commanded again after each of its replies: all four
// are served in turn, each request goes out only after the reply before it and the gap limit
// (never two exchanges on the line at once), and the commanded one gets no second turn before
// the others had theirs.
TEST(ExchangeRound, AFreeLineOffersItsNextObjectWithoutATick) {
  const std::vector<std::string> addresses = {"11", "12", "13", "14"};
  CabinetPeer peer(addresses);
  Round r;
  auto owned = std::make_unique<Lines>();
  Lines& lines = *owned;
  LineConfig link = *ParseLink("tcp 127.0.0.1:" + std::to_string(peer.port())).line;
  std::vector<std::unique_ptr<SimulatedObject>> objects;
  LineTurns turns;
  std::size_t line = 0;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    ObjectConfig c = Config(static_cast<int>(i + 1), addresses[i].c_str());
    c.link = link;
    c.poll_seconds = 3600;
    c.timing.gap_limit_ms = 20;
    objects.push_back(std::make_unique<SimulatedObject>(c, "cabinet", "", Captions));
    line = lines.Add(link);
    turns.Add(line, static_cast<int>(i));
  }
  lines.Start();
  const auto connect_until = LineClock::now() + std::chrono::seconds(5);
  bool connected = false;
  while (!connected && LineClock::now() < connect_until) {
    lines.Wait(std::chrono::milliseconds(20));
    for (const LineReport& report : lines.Take())
      connected = connected || report.event.starts_with("connected");
  }
  ASSERT_TRUE(connected);
  const auto offer = [&] {
    const auto next = turns.Offer(line, [&](int id) {
      return r.round.Offer(*objects[static_cast<std::size_t>(id)], id, &lines,
                           static_cast<int>(line));
    });
    if (next) lines.WhenFree(line, std::chrono::milliseconds(20));
  };
  offer();  // the one look a tick would take; from here on only the line's freedom
  const auto until = LineClock::now() + std::chrono::seconds(10);
  int commanded = 0;
  while (objects[3]->counts().taken < 2 && LineClock::now() < until) {
    lines.Wait(std::chrono::milliseconds(50));
    for (const LineReport& report : lines.Take()) {
      if (report.object < 0) continue;
      SimulatedObject& o = *objects[static_cast<std::size_t>(report.object)];
      r.round.Take(o, report);
      if (report.object == 0 && commanded++ < 20) Pack0(*o.record()).LastExchange = 0.0;
    }
    if (!lines.TakeFree().empty()) offer();
    // The objects polled once are due again, so that the line goes on.
    for (std::size_t i = 1; i < objects.size(); ++i)
      if (objects[i]->counts().taken == 1) Pack0(*objects[i]->record()).LastExchange = 1.0;
  }
  ASSERT_EQ(objects[3]->counts().taken, 2) << "the line did not go on by itself";
  owned.reset();  // closes the line: the peer is done
  peer.Join();
  toran::host::testing::ExpectRequestsInTurn(peer, addresses, 2, std::chrono::milliseconds(20));
}

}  // namespace
