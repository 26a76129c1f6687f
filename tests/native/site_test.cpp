// The gateway's host loop over a real line: a line that becomes free has its next due object
// offered a send in the handler that hears it free, not at the loop's tick, and it carries one
// exchange at a time.
#include "tools/gateway/site.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <string>
#include <vector>

#include "tests/native/cabinet_peer.h"

namespace {

using namespace toran;
using namespace std::chrono_literals;
using host::LineClock;

// Four cabinets on one TCP line, each due again as soon as its reply is in (a poll period of
// 1 ms), and a tick of an hour: after the one offer a command makes, only the line's being
// free can send the next request. Each request must come in turn, and only after the reply
// before it and the gap limit: never two exchanges on the line at once.
TEST(Site, AFreeLineOffersItsNextDueObjectWithoutATick) {
  const std::vector<std::string> addresses = {"11", "12", "13", "14"};
  host::testing::CabinetPeer peer(addresses);
  const host::LineConfig link =
      *host::ParseLink("tcp 127.0.0.1:" + std::to_string(peer.port())).line;
  gateway::SiteSetup setup;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    host::SiteObject o;
    o.name = "cabinet";
    o.config.name = "cabinet";
    o.config.number = static_cast<std::int16_t>(i + 1);
    o.config.address = addresses[i];
    o.config.link = link;
    o.config.poll_seconds = 0.001;
    o.config.timing.gap_limit_ms = 20;
    setup.objects.push_back(o);
  }
  asio::io_context io;
  bool connected = false;
  gateway::Site site(
      io, std::move(setup),
      [&](const std::string& event) {
        connected = connected || event.find(": connected to") != std::string::npos;
      },
      nullptr, 1h);
  site.Start();
  const auto run_until = [&](const std::function<bool()>& done) {
    const auto until = LineClock::now() + 10s;
    while (!done() && LineClock::now() < until) io.run_for(10ms);
  };
  run_until([&] { return connected; });
  ASSERT_TRUE(connected);
  // Nothing is offered before the tick; the command offers its cabinet's line once.
  EXPECT_EQ(site.Command(1, {}, ""), gateway::CommandRefusal::kNone);
  run_until([&] { return site.SnapshotRef(4).replies >= 2; });
  EXPECT_GE(site.SnapshotRef(4).replies, 2) << "the line did not go on by itself";
  site.Stop();  // closes the line: the peer is done
  peer.Join();
  host::testing::ExpectRequestsInTurn(peer, addresses, 2, 20ms);
}

gateway::SiteSetup BuiltInCabinets(int count) {
  gateway::SiteSetup setup;
  for (int n = 1; n <= count; ++n) {
    host::SiteObject o;
    o.name = o.config.name = "C" + std::to_string(n);
    o.config.number = static_cast<std::int16_t>(n);
    o.config.address = std::to_string(n);
    o.config.poll_seconds = 0.001;  // due at every tick
    setup.objects.push_back(o);
  }
  return setup;
}

// A tick's pass over thousands of cabinets, every one due, takes many of its slices, with the
// rest of the loop's work between them; a reload comes while passes are under way. Every
// cabinet is served by each pass, and the ticks go on after the reload, over the new site's
// cabinets only.
TEST(Site, ATickPassInSlicesServesEveryCabinetAndSurvivesAReload) {
  asio::io_context io;
  gateway::Site site(io, BuiltInCabinets(3000), [](const std::string&) {}, nullptr, 1ms);
  std::vector<int> changes(3001, 0);
  site.OnChange([&](const gateway::CabinetSnapshot& c) { ++changes.at(static_cast<std::size_t>(c.number)); });
  site.Start();
  const auto replies_of_all = [&](int from, int to, int at_least) {
    for (int n = from; n <= to; ++n)
      if (site.SnapshotRef(n).replies < at_least) return false;
    return true;
  };
  const auto run_until = [&](const std::function<bool()>& done) {
    const auto until = LineClock::now() + 60s;
    while (!done() && LineClock::now() < until) io.run_for(1ms);
  };
  run_until([&] { return replies_of_all(1, 3000, 2); });
  ASSERT_TRUE(replies_of_all(1, 3000, 2));
  for (int n = 1; n <= 3000; ++n) ASSERT_GT(changes[static_cast<std::size_t>(n)], 0) << n;

  // The reload goes in while a pass is under way: nearly all of the loop's time is passes.
  int before = 0;
  for (int n = 1; n <= 1000; ++n) before = std::max(before, site.SnapshotRef(n).replies);
  const gateway::SiteChanges reloaded = site.Apply(BuiltInCabinets(1000));
  EXPECT_EQ(reloaded.removed.size(), 2000u);
  run_until([&] { return replies_of_all(1, 1000, before + 2); });
  EXPECT_TRUE(replies_of_all(1, 1000, before + 2)) << "the ticks stopped after the reload";
  EXPECT_EQ(site.Numbers().size(), 1000u);
  site.Stop();
}

}  // namespace
