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

}  // namespace
