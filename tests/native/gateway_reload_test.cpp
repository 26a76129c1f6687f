// The gateway's reload: the site read again and taken while running (Site::Apply), and what of
// the [gateway] section waits for a restart (PlanReload). Two TCP peers of the test's own count
// the connections the lines make: a line that stays keeps its one connection, a new one is
// opened, one no cabinet uses any more is closed; a cabinet that stays keeps its counts and a
// changed one starts anew. A serial line (a pseudo-terminal) at another baud rate is opened
// again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <asio.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "tools/gateway/service/reload_plan.h"
#include "tools/gateway/service/site_file.h"
#include "tools/gateway/site.h"

namespace {

using namespace toran::gateway;
using namespace std::chrono_literals;

// Accepts connections on 127.0.0.1 and keeps them, silent; counts them and sees them closed.
class Peer {
 public:
  Peer() : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    Accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~Peer() {
    io_.stop();
    thread_.join();
  }
  std::string Link() const {
    return "tcp 127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port());
  }
  int accepts() const { return accepts_; }
  int closed() const { return closed_; }

 private:
  struct Connection {
    explicit Connection(asio::io_context& io) : socket(io) {}
    asio::ip::tcp::socket socket;
    std::array<char, 64> buffer{};
  };
  void Accept() {
    auto& c = connections_.emplace_back(io_);
    acceptor_.async_accept(c.socket, [this, &c](const asio::error_code& ec) {
      if (ec) return;
      ++accepts_;
      Read(c);
      Accept();
    });
  }
  // The line never sends unasked here: a read ends only when its side closes.
  void Read(Connection& c) {
    c.socket.async_read_some(asio::buffer(c.buffer), [this, &c](const asio::error_code& ec,
                                                                std::size_t) {
      if (ec) return void(++closed_);
      Read(c);
    });
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::list<Connection> connections_;
  std::atomic<int> accepts_{0}, closed_{0};
  std::thread thread_;
};

std::string Object(int number, const std::string& address, const std::string& link = "") {
  return "[object]\nname = Cabinet " + std::to_string(number) + "\nnumber = " +
         std::to_string(number) + "\naddress = " + address + "\npoll = 1\n" +
         (link.empty() ? "" : "link = " + link + "\n");
}

SiteSetup Read(const std::string& text) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("reload_" + std::to_string(::getpid()) + ".conf"))
          .string();
  std::ofstream(path) << text;
  service::SiteFile file = service::ReadSiteFile(path);
  std::filesystem::remove(path);
  EXPECT_TRUE(file.ok()) << text;
  return SiteSetup{std::move(file.objects), std::move(file.gateway)};
}

// Runs the loop until the test holds or ten seconds have passed.
bool RunUntil(asio::io_context& io, const std::function<bool()>& test) {
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!test() && std::chrono::steady_clock::now() < until) {
    io.restart();
    io.run_for(20ms);
  }
  return test();
}

TEST(SiteReload, TakesAddedRemovedAndChangedCabinetsAndKeepsWhatStays) {
  Peer a, b;
  asio::io_context io;
  std::vector<std::string> log;
  Site site(io,
            Read(Object(1, "01", a.Link()) + Object(2, "02") + Object(3, "03") + Object(5, "05") +
                 "[gateway]\nlisten = 127.0.0.1:1\n"),
            [&](const std::string& line) { log.push_back(line); }, nullptr);
  site.Start();
  ASSERT_TRUE(RunUntil(io, [&] {
    return a.accepts() == 1 && site.SnapshotRef(2).replies > 0 && site.SnapshotRef(3).replies > 0;
  }));
  const int requests_of_2 = site.SnapshotRef(2).requests;

  // 3's address changed, 5 gone, 4 new on a new line; 2 another unit and a group; every
  // object on another line of the file.
  const SiteChanges changes =
      site.Apply(Read("# edited\n" + Object(1, "01", a.Link()) + Object(2, "02") +
                      "group = north\n" + Object(3, "13") + Object(4, "04", b.Link()) +
                      "[gateway]\nlisten = 127.0.0.1:1\nunit.2 = 9\n"));
  EXPECT_EQ(changes.added, std::vector<int>{4});
  EXPECT_EQ(changes.removed, std::vector<int>{5});
  EXPECT_EQ(changes.changed, std::vector<int>{3});
  EXPECT_EQ(changes.lines_opened, std::vector<std::string>{b.Link()});
  EXPECT_TRUE(changes.lines_closed.empty());
  EXPECT_EQ(site.Numbers(), (std::vector<int>{1, 2, 3, 4}));
  // The cabinet that stayed has its counts and its replies; the changed one starts anew.
  EXPECT_GE(site.SnapshotRef(2).requests, requests_of_2);
  EXPECT_GT(site.SnapshotRef(2).replies, 0);
  EXPECT_EQ(site.SnapshotRef(2).unit, 9);
  EXPECT_EQ(site.SnapshotRef(3).requests, 0);
  EXPECT_EQ(site.Command(5, CabinetCommand{1, std::nullopt}), CommandRefusal::kUnknownCabinet);
  ASSERT_TRUE(RunUntil(io, [&] {
    return b.accepts() == 1 && site.SnapshotRef(3).replies > 0 &&
           site.SnapshotRef(2).requests > requests_of_2;
  }));
  EXPECT_EQ(a.accepts(), 1) << "the line that stayed was connected again";
  EXPECT_EQ(a.closed(), 0);

  // 1 gone: its line is closed; the other stays connected.
  const SiteChanges second = site.Apply(
      Read(Object(2, "02") + Object(3, "13") + Object(4, "04", b.Link()) + "[gateway]\n"));
  EXPECT_EQ(second.removed, std::vector<int>{1});
  EXPECT_EQ(second.lines_closed, std::vector<std::string>{a.Link()});
  EXPECT_TRUE(RunUntil(io, [&] { return a.closed() == 1; }));
  io.restart();
  io.run_for(300ms);
  EXPECT_EQ(a.accepts(), 1);
  EXPECT_EQ(b.accepts(), 1);
  EXPECT_EQ(b.closed(), 0);
  site.Stop();
}

// A line whose settings changed is closed and opened again with the new ones (a serial port
// at another baud rate: a pseudo-terminal here), and its cabinet is built anew.
TEST(SiteReload, OpensALineAgainWhenItsSettingsChanged) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string port = ::ptsname(master);
  asio::io_context io;
  std::vector<std::string> log;
  const auto count = [&](const std::string& part) {
    return std::count_if(log.begin(), log.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  Site site(io, Read(Object(1, "01", "serial " + port + " 9600")),
            [&](const std::string& line) { log.push_back(line); }, nullptr);
  site.Start();
  ASSERT_TRUE(RunUntil(io, [&] { return count(": open: serial") == 1; }));
  const SiteChanges changes = site.Apply(Read(Object(1, "01", "serial " + port + " 19200")));
  EXPECT_EQ(changes.changed, std::vector<int>{1});
  ASSERT_EQ(changes.lines_closed.size(), 1u);
  EXPECT_NE(changes.lines_closed[0].find(" 9600"), std::string::npos) << changes.lines_closed[0];
  ASSERT_EQ(changes.lines_opened.size(), 1u);
  EXPECT_NE(changes.lines_opened[0].find(" 19200"), std::string::npos) << changes.lines_opened[0];
  EXPECT_TRUE(RunUntil(io, [&] {
    return count(": open: serial") == 2 && count("no longer in the site file") == 1 &&
           site.SnapshotRef(1).requests > 0;
  })) << ::testing::PrintToString(log);
  site.Stop();
  ::close(master);
}

// Which settings a running gateway takes and which wait for a restart, the running value kept.
TEST(ReloadPlan, TakesWhatMayChangeAndKeepsTheRest) {
  GatewayConfig running;
  running.units = {1, 2};
  running.journal = "/var/lib/toran/journal.sqlite";
  mqtt::MqttSettings broker;
  broker.url = "mqtt://broker";
  broker.host = "broker";
  struct Row {
    const char* name;
    std::function<void(GatewayConfig&, std::optional<mqtt::MqttSettings>&)> edit;
    std::function<bool(const GatewayConfig&)> taken;  // the running section as planned
    const char* kept;                                  // the start of the log line; "": none
  };
  const Row rows[] = {
      {"units", [](auto& g, auto&) { g.units = {7, 0}; },
       [](const auto& g) { return g.units == std::vector<int>{7, 0}; }, ""},
      {"read_only and limits",
       [](auto& g, auto&) {
         g.read_only = true;
         g.max_clients = 3;
         g.idle_seconds = 5;
       },
       [](const auto& g) { return g.read_only && g.max_clients == 3 && g.idle_seconds == 5; }, ""},
      {"listen", [](auto& g, auto&) { g.listen_port = 1600; },
       [](const auto& g) { return g.listen_port == 1502; },
       "reload: listen 127.0.0.1:1600 in the file"},
      {"journal", [](auto& g, auto&) { g.journal = ""; },
       [](const auto& g) { return g.journal == "/var/lib/toran/journal.sqlite"; },
       "reload: journal none in the file"},
      {"broker", [](auto&, auto& m) { m->host = "other"; }, [](const auto&) { return true; },
       "reload: the MQTT settings"},
      {"no broker", [](auto&, auto& m) { m.reset(); }, [](const auto&) { return true; },
       "reload: the MQTT settings"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GatewayConfig read = running;
    std::optional<mqtt::MqttSettings> read_mqtt = broker;
    row.edit(read, read_mqtt);
    const service::ReloadPlan plan = service::PlanReload(running, broker, read, read_mqtt);
    EXPECT_TRUE(row.taken(plan.gateway));
    if (*row.kept == '\0') {
      EXPECT_TRUE(plan.kept.empty());
    } else {
      ASSERT_EQ(plan.kept.size(), 1u);
      EXPECT_EQ(plan.kept[0].rfind(row.kept, 0), 0u) << plan.kept[0];
    }
  }
}

}  // namespace
