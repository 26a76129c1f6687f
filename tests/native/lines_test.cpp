// The host's real lines against a small scripted peer on 127.0.0.1: how a reply is framed
// (its length byte, the gap limit, the reply timeout), that stray bytes never reach the next
// exchange, that no request goes out before the line has been silent for the gap limit, that a
// lost or unopenable line is reported and opened again (a lost one at once after a whole
// exchange), and that a line that babbles is taken for a broken one.
#include "host/lines.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace toran::host;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A request as the plug-in builds it, address "01".
const Bytes kRequest = {0x0E, 0x02, 0x30, 0x31, 0x01, 0x00, 0x00, 0x22,
                        0x3F, 0x03, 0x07, 0x01, 0x19, 0xA2, 0x01};

Bytes Reply(std::size_t size, std::uint8_t first) {
  Bytes b(size, 0xA5);
  if (size > 0) b[0] = first;
  return b;
}
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What the peer does after it has read one request: pieces written with pauses between them.
struct Piece {
  Bytes bytes;
  std::chrono::milliseconds pause_before{0};
};
using Script = std::vector<Piece>;

// Accepts connections on an ephemeral port of 127.0.0.1; on each it answers requests by the
// scripts in turn. close_after ends a connection after that many requests.
class ScriptedPeer {
 public:
  ScriptedPeer() : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {}
  ~ScriptedPeer() {
    asio::error_code ignored;
    acceptor_.close(ignored);
    if (socket_) socket_->close(ignored);
    if (thread_.joinable()) thread_.join();
  }
  unsigned port() const { return acceptor_.local_endpoint().port(); }

  void Serve(std::vector<Script> scripts, int close_after = -1) {
    thread_ = std::thread([this, scripts, close_after] {
      std::size_t next = 0;
      while (next < scripts.size()) {
        asio::error_code ec;
        socket_.emplace(io_);
        acceptor_.accept(*socket_, ec);
        if (ec) return;
        socket_->set_option(asio::ip::tcp::no_delay(true));
        for (int served = 0; next < scripts.size() && served != close_after; ++served) {
          Bytes request(1);
          if (asio::read(*socket_, asio::buffer(request), ec) != 1) return;
          request.resize(1u + request[0]);
          asio::read(*socket_, asio::buffer(request.data() + 1, request[0]), ec);
          if (ec) return;
          requests_.push_back(request);
          arrivals_.push_back(LineClock::now());
          for (const Piece& piece : scripts[next]) {
            std::this_thread::sleep_for(piece.pause_before);
            asio::write(*socket_, asio::buffer(piece.bytes), ec);
          }
          last_writes_.push_back(LineClock::now());
          ++next;
        }
        socket_->close(ec);
      }
    });
  }
  // After the peer is done: the requests, when each came, and when each script's last byte
  // went out.
  const std::vector<Bytes>& requests() const { return requests_; }
  const std::vector<LineClock::time_point>& arrivals() const { return arrivals_; }
  const std::vector<LineClock::time_point>& last_writes() const { return last_writes_; }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::optional<asio::ip::tcp::socket> socket_;
  std::thread thread_;
  std::vector<Bytes> requests_;
  std::vector<LineClock::time_point> arrivals_, last_writes_;
};

LineConfig Tcp(unsigned port) {
  return *ParseLink("tcp 127.0.0.1:" + std::to_string(port)).line;
}

// Collects reports until done says so or the time is up.
std::vector<LineReport> Collect(Lines& lines,
                                const std::function<bool(const std::vector<LineReport>&)>& done,
                                std::chrono::milliseconds limit = 3000ms) {
  std::vector<LineReport> all;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done(all) && std::chrono::steady_clock::now() < until) {
    lines.Wait(20ms);
    for (LineReport& r : lines.Take()) all.push_back(std::move(r));
  }
  return all;
}
bool HasEvent(const std::vector<LineReport>& reports, const std::string& part) {
  for (const LineReport& r : reports)
    if (r.object < 0 && r.event.find(part) != std::string::npos) return true;
  return false;
}
int Exchanges(const std::vector<LineReport>& reports) {
  int n = 0;
  for (const LineReport& r : reports) n += r.object >= 0 ? 1 : 0;
  return n;
}
const LineReport* NthExchange(const std::vector<LineReport>& reports, int n) {
  for (const LineReport& r : reports)
    if (r.object >= 0 && n-- == 0) return &r;
  return nullptr;
}

// Each row: what the peer sends after the request, and what the host must get: exactly those
// bytes up to the reply's end, and why it ended. Split replies below the gap limit are taken
// whole; a pause above it cuts the reply short; a short reply that announces more ends at the
// gap; bytes after a whole reply are dropped and reported, and the next exchange is clean.
TEST(Lines, FramesEachReplyByItsLengthByteGapAndTimeout) {
  const ReplyTiming timing{400, 100};
  Script split;
  for (std::uint8_t b : Reply(20, 19)) split.push_back({{b}, 15ms});
  struct Case {
    const char* name;
    Script script;
    Bytes expected;
    ExchangeEnd end;
    const char* stray;  // an event expected after the reply, or ""
  } cases[] = {
      {"whole reply in one piece", {{Reply(20, 19)}}, Reply(20, 19), ExchangeEnd::kComplete, ""},
      {"split into single bytes below the gap limit", split, Reply(20, 19), ExchangeEnd::kComplete,
       ""},
      {"a pause above the gap limit",
       {{Reply(10, 19)}, {Reply(10, 0xA5), 250ms}},
       Reply(10, 19),
       ExchangeEnd::kGap,
       "10 bytes between exchanges, discarded"},
      {"trailing bytes after a whole reply",
       {{Cat(Reply(20, 19), {1, 2, 3})}},
       Reply(20, 19),
       ExchangeEnd::kComplete,
       "3 bytes between exchanges, discarded: 01 02 03"},
      {"5 bytes that announce 20", {{Reply(5, 19)}}, Reply(5, 19), ExchangeEnd::kGap, ""},
      {"5 bytes that announce 5", {{Reply(5, 4)}}, Reply(5, 4), ExchangeEnd::kComplete, ""},
      {"a longer reply than 20 bytes, as announced",
       {{Reply(26, 25)}},
       Reply(26, 25),
       ExchangeEnd::kComplete,
       ""},
      {"no reply", {}, {}, ExchangeEnd::kTimeout, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPeer peer;
    // The second exchange of every case gets a clean reply: nothing of the first may reach it.
    peer.Serve({c.script, {{Reply(20, 19)}}});
    Lines lines(100ms);
    const std::size_t line = lines.Add(Tcp(peer.port()));
    lines.Start();
    auto reports = Collect(lines, [](const auto& r) { return HasEvent(r, "connected to"); });
    ASSERT_TRUE(HasEvent(reports, "connected to 127.0.0.1:"));

    ASSERT_TRUE(lines.Send(line, 7, kRequest, timing));
    EXPECT_TRUE(lines.Busy(line));
    EXPECT_FALSE(lines.Send(line, 8, kRequest, timing)) << "one request at a time";
    reports = Collect(lines, [](const auto& r) { return Exchanges(r) == 1; });
    const LineReport* first = NthExchange(reports, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object, 7);
    EXPECT_EQ(first->reply, c.expected);
    EXPECT_EQ(first->end, c.end) << ExchangeEndText(first->end);
    EXPECT_FALSE(lines.Busy(line));

    if (*c.stray != '\0') {
      reports = Collect(
          lines, [&](const auto& r) { return HasEvent(r, c.stray); }, 1000ms);
      EXPECT_TRUE(HasEvent(reports, c.stray));
    }
    ASSERT_TRUE(lines.Send(line, 9, kRequest, timing));
    reports = Collect(lines, [](const auto& r) { return Exchanges(r) == 1; });
    const LineReport* second = NthExchange(reports, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->reply, Reply(20, 19));
    EXPECT_EQ(second->end, ExchangeEnd::kComplete);
    ASSERT_FALSE(peer.requests().empty());
    EXPECT_EQ(peer.requests().front(), kRequest) << "the request's bytes as given";
  }
}

// The peer drops the connection after one reply and takes the next one: the line is reported
// lost, a request meanwhile is not sent, and the line connects again by itself.
TEST(Lines, ReconnectsALostTcpLine) {
  ScriptedPeer peer;
  peer.Serve({{{Reply(20, 19)}}, {{Reply(20, 19)}}}, 1);
  Lines lines(200ms);
  const std::size_t line = lines.Add(Tcp(peer.port()));
  lines.Start();
  Collect(lines, [](const auto& r) { return HasEvent(r, "connected"); });
  ASSERT_TRUE(lines.Send(line, 1, kRequest, {}));
  auto reports = Collect(lines, [](const auto& r) { return HasEvent(r, "line lost"); });
  ASSERT_TRUE(HasEvent(reports, "line lost")) << "the peer closed its end";
  ASSERT_EQ(Exchanges(reports), 1);
  EXPECT_EQ(NthExchange(reports, 0)->end, ExchangeEnd::kComplete);

  reports = Collect(lines, [](const auto& r) { return HasEvent(r, "connected"); });
  ASSERT_TRUE(HasEvent(reports, "connected to 127.0.0.1:"));
  ASSERT_TRUE(lines.Send(line, 2, kRequest, {}));
  reports = Collect(lines, [](const auto& r) { return Exchanges(r) == 1; });
  ASSERT_EQ(Exchanges(reports), 1);
  EXPECT_EQ(NthExchange(reports, 0)->reply, Reply(20, 19));
}

// A cabinet that dribbles its reply, one byte every 50 ms (below the gap limit of 150 ms) for
// a second, past the reply timeout of 400 ms: the reply is cut at the timeout, the line is not
// free while the rest still comes, the next request goes out only after the line has been
// silent for the gap limit, and the next exchange gets its own reply whole. Once the request is
// sent at once (the line holds it), once when Free says so (as the simulator sends).
TEST(Lines, SendsTheNextRequestOnlyAfterTheLineIsSilent) {
  const ReplyTiming timing{400, 150};
  Script dribble;
  for (std::uint8_t b : Reply(20, 19)) dribble.push_back({{b}, dribble.empty() ? 0ms : 50ms});
  for (const bool wait_for_free : {false, true}) {
    SCOPED_TRACE(wait_for_free ? "sent when Free" : "sent at once");
    ScriptedPeer peer;
    peer.Serve({dribble, {{Reply(20, 19)}}});
    Lines lines(100ms);
    const std::size_t line = lines.Add(Tcp(peer.port()));
    lines.Start();
    Collect(lines, [](const auto& r) { return HasEvent(r, "connected"); });

    ASSERT_TRUE(lines.Send(line, 1, kRequest, timing));
    auto reports = Collect(lines, [](const auto& r) { return Exchanges(r) == 1; });
    ASSERT_EQ(Exchanges(reports), 1);
    const LineReport cut = *NthExchange(reports, 0);
    EXPECT_EQ(cut.end, ExchangeEnd::kTimeout) << ExchangeEndText(cut.end);
    ASSERT_FALSE(cut.reply.empty());
    EXPECT_LT(cut.reply.size(), 20u);
    EXPECT_FALSE(lines.Free(line, 150ms)) << "the rest of the reply is still coming";

    if (wait_for_free) {
      const auto until = LineClock::now() + 3s;
      while (!lines.Free(line, 150ms) && LineClock::now() < until) std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(lines.Send(line, 2, kRequest, timing));
    reports = Collect(lines, [](const auto& r) { return Exchanges(r) == 1; });
    ASSERT_EQ(Exchanges(reports), 1);
    EXPECT_EQ(NthExchange(reports, 0)->reply, Reply(20, 19)) << "the next exchange is clean";
    EXPECT_EQ(NthExchange(reports, 0)->end, ExchangeEnd::kComplete);
    EXPECT_TRUE(HasEvent(
        reports, std::to_string(20 - cut.reply.size()) + " bytes between exchanges, discarded"));

    peer.Join();
    ASSERT_EQ(peer.arrivals().size(), 2u);
    EXPECT_GE(peer.arrivals()[1] - peer.last_writes()[0], 150ms)
        << "the request came before the line had been silent for the gap limit";
  }
}

// Stray bytes after a reply keep the line from being free until the host has taken their
// report, however long the line has since been silent: the log then tells of them before the
// request that follows them.
TEST(Lines, IsFreeOnlyOnceTheHostHasHeardTheStrayBytes) {
  const ReplyTiming timing{400, 100};
  ScriptedPeer peer;
  peer.Serve({{{Reply(20, 19)}, {{0x01, 0x02, 0x03}, 20ms}}});
  Lines lines(100ms);
  const std::size_t line = lines.Add(Tcp(peer.port()));
  lines.Start();
  Collect(lines, [](const auto& r) { return HasEvent(r, "connected"); });
  ASSERT_TRUE(lines.Send(line, 1, kRequest, timing));
  ASSERT_EQ(Exchanges(Collect(lines, [](const auto& r) { return Exchanges(r) == 1; })), 1);

  std::this_thread::sleep_for(400ms);  // four gap limits of silence, the report not taken
  EXPECT_FALSE(lines.Free(line, 100ms)) << "free before the host heard of the stray bytes";
  const auto reports = Collect(lines, [](const auto& r) {
    return HasEvent(r, "3 bytes between exchanges, discarded: 01 02 03");
  });
  ASSERT_TRUE(HasEvent(reports, "3 bytes between exchanges, discarded: 01 02 03"));
  EXPECT_TRUE(lines.Free(line, 100ms));
}

// A GSM modem or gateway that hangs up after each reply: the lost line is opened again at once,
// so a poll every 300 ms (the retry interval being 3 s) finds it open each time and every
// request is answered.
TEST(Lines, ReconnectsAtOnceAPeerThatHangsUpAfterEachReply) {
  ScriptedPeer peer;
  peer.Serve(std::vector<Script>(4, Script{{Reply(20, 19)}}), 1);
  Lines lines;
  const std::size_t line = lines.Add(Tcp(peer.port()));
  lines.Start();
  Collect(lines, [](const auto& r) { return HasEvent(r, "connected"); });
  std::vector<LineReport> all;
  for (int poll = 0; poll < 4; ++poll) {
    SCOPED_TRACE("poll " + std::to_string(poll + 1));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(lines.Send(line, 1, kRequest, {}));
    auto reports = Collect(lines, [](const auto& r) { return Exchanges(r) == 1; });
    ASSERT_EQ(Exchanges(reports), 1);
    EXPECT_EQ(NthExchange(reports, 0)->end, ExchangeEnd::kComplete)
        << ExchangeEndText(NthExchange(reports, 0)->end);
    all.insert(all.end(), reports.begin(), reports.end());
  }
  EXPECT_TRUE(HasEvent(all, "line lost: ")) << "the peer hung up";
  EXPECT_TRUE(HasEvent(all, "; opening it again at once"));
  EXPECT_FALSE(HasEvent(all, "cannot connect"));
}

// A peer that takes each connection and drops it before a byte comes: the line waits the retry
// interval between its attempts, not calling it in a loop.
TEST(Lines, WaitsTheRetryIntervalForAPeerThatDropsEachConnection) {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  int accepted = 0;
  std::function<void()> accept = [&] {
    acceptor.async_accept([&](const asio::error_code& ec, asio::ip::tcp::socket socket) {
      if (ec) return;
      ++accepted;
      asio::error_code ignored;
      socket.close(ignored);
      accept();
    });
  };
  accept();
  std::thread peer([&] { io.run(); });
  {
    Lines lines(300ms);
    lines.Add(Tcp(acceptor.local_endpoint().port()));
    lines.Start();
    const auto reports = Collect(
        lines, [](const auto&) { return false; }, 1000ms);
    EXPECT_TRUE(HasEvent(reports, "; opening it again in 300 ms"));
    int connected = 0;
    for (const LineReport& r : reports) connected += r.event.find("connected") == 0 ? 1 : 0;
    EXPECT_GE(connected, 2);
    EXPECT_LE(connected, 5) << "about one attempt in 300 ms";
  }
  io.stop();
  peer.join();
  EXPECT_LE(accepted, 6);
}

// A peer on 127.0.0.1 that does the same with every connection it takes, until it is stopped:
// one accept at a time, counted.
class RudePeer {
 public:
  explicit RudePeer(std::function<void(asio::ip::tcp::socket&)> act)
      : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this, act] {
      for (;;) {
        asio::ip::tcp::socket socket(io_);
        asio::error_code ec;
        acceptor_.accept(socket, ec);
        if (ec || stop_) return;
        ++accepted_;
        act(socket);
      }
    });
  }
  ~RudePeer() {
    stop_ = true;
    // A blocking accept is not woken by closing its acceptor: one more connection ends it.
    asio::error_code ignored;
    asio::ip::tcp::socket poke(io_);
    poke.connect(acceptor_.local_endpoint(), ignored);
    thread_.join();
  }
  unsigned port() const { return acceptor_.local_endpoint().port(); }
  int accepted() const { return accepted_; }
  bool stopped() const { return stop_; }

 private:
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::atomic<int> accepted_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A peer that talks without pause at loopback speed: the line is taken for a broken one, closed
// and opened again after the retry interval; a request meanwhile ends unsent; what the report
// tells of the bytes is their count and their first bytes, however many came.
TEST(Lines, ClosesALineThatBabblesAndOpensItAgainLater) {
  RudePeer* self = nullptr;
  RudePeer peer([&self](asio::ip::tcp::socket& socket) {
    const Bytes noise(16384, 0x55);
    asio::error_code ec;
    while (!ec && !(self != nullptr && self->stopped())) asio::write(socket, asio::buffer(noise), ec);
  });
  self = &peer;
  Lines lines(300ms);
  const std::size_t line = lines.Add(Tcp(peer.port()));
  lines.Start();
  auto reports = Collect(lines, [](const auto& r) { return HasEvent(r, "line babbles: "); });
  ASSERT_TRUE(HasEvent(reports, "line babbles: ")) << "the babbling was not noticed";
  EXPECT_TRUE(HasEvent(reports, "; closed, opening it again in 300 ms"));
  EXPECT_TRUE(HasEvent(reports, " bytes in ")) << "the count of the bytes";
  for (const LineReport& r : reports) EXPECT_LT(r.event.size(), 400u) << r.event.substr(0, 100);

  ASSERT_TRUE(lines.Send(line, 5, kRequest, {}));
  reports = Collect(lines, [](const auto& r) { return Exchanges(r) == 1; });
  ASSERT_EQ(Exchanges(reports), 1);
  const ExchangeEnd end = NthExchange(reports, 0)->end;
  EXPECT_TRUE(end == ExchangeEnd::kNotOpen || end == ExchangeEnd::kLineLost)
      << ExchangeEndText(end);
  reports = Collect(lines, [](const auto& r) { return HasEvent(r, "line babbles: "); });
  EXPECT_TRUE(HasEvent(reports, "connected to 127.0.0.1:")) << "not opened again";
  EXPECT_GE(peer.accepted(), 2);
}

// A peer that dribbles a byte every 50 ms, never pausing for the gap limit of 200 ms: a few
// hundred bytes, but the line would never be free; after 10 s it is taken for a broken one.
TEST(Lines, ClosesALineThatNeverPausesForTheGapLimit) {
  RudePeer* self = nullptr;
  RudePeer peer([&self](asio::ip::tcp::socket& socket) {
    asio::error_code ec;
    while (!ec && !(self != nullptr && self->stopped())) {
      asio::write(socket, asio::buffer(Bytes{0x55}), ec);
      std::this_thread::sleep_for(50ms);
    }
  });
  self = &peer;
  Lines lines(300ms);
  lines.Add(Tcp(peer.port()));
  lines.Start();
  const auto reports = Collect(
      lines, [](const auto& r) { return HasEvent(r, "line babbles: "); }, 20s);
  ASSERT_TRUE(HasEvent(reports, "line babbles: "));
  EXPECT_TRUE(HasEvent(reports, " ms without a pause of 200 ms, the first: 55 55"));
  EXPECT_FALSE(HasEvent(reports, "bytes between exchanges")) << "a pause was seen";
}

// A peer that sends one byte on each connection and hangs up: no whole exchange came, so the
// line waits the retry interval, not dialling again at once in a loop.
TEST(Lines, WaitsTheRetryIntervalForAPeerThatSendsAByteAndHangsUp) {
  RudePeer peer([](asio::ip::tcp::socket& socket) {
    asio::error_code ec;
    asio::write(socket, asio::buffer(Bytes{0x13}), ec);
    socket.close(ec);
  });
  {
    Lines lines(300ms);
    lines.Add(Tcp(peer.port()));
    lines.Start();
    const auto reports = Collect(
        lines, [](const auto&) { return false; }, 1000ms);
    EXPECT_TRUE(HasEvent(reports, "; opening it again in 300 ms"));
    EXPECT_FALSE(HasEvent(reports, "; opening it again at once"));
  }
  EXPECT_GE(peer.accepted(), 2);
  EXPECT_LE(peer.accepted(), 6) << "about one attempt in 300 ms";
}

// Nothing listens, no such port: each is reported with the system's reason, once while the
// reason stays the same, and an exchange on it ends at once, unsent.
TEST(Lines, ReportsALineThatCannotBeOpened) {
  unsigned closed_port = 0;
  {
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    closed_port = probe.local_endpoint().port();
  }
  LineConfig serial = *ParseLink("serial /dev/no_such_tty_for_the_test 9600 8N1").line;
  Lines lines(100ms);
  const std::size_t tcp = lines.Add(Tcp(closed_port));
  const std::size_t port = lines.Add(serial);
  lines.Start();
  auto reports = Collect(lines, [](const auto& r) {
    return HasEvent(r, "cannot connect") && HasEvent(r, "cannot open");
  });
  EXPECT_TRUE(HasEvent(reports, "cannot connect: Connection refused"));
  EXPECT_TRUE(HasEvent(reports, "cannot open: No such file or directory"));
  std::this_thread::sleep_for(350ms);  // a few retries, not reported again
  reports = Collect(
      lines, [](const auto&) { return false; }, 50ms);
  EXPECT_FALSE(HasEvent(reports, "cannot"));

  ASSERT_TRUE(lines.Send(tcp, 3, kRequest, {}));
  ASSERT_TRUE(lines.Send(port, 4, kRequest, {}));
  reports = Collect(lines, [](const auto& r) { return Exchanges(r) == 2; });
  ASSERT_EQ(Exchanges(reports), 2);
  EXPECT_EQ(NthExchange(reports, 0)->end, ExchangeEnd::kNotOpen);
  EXPECT_EQ(NthExchange(reports, 1)->end, ExchangeEnd::kNotOpen);
}

TEST(Lines, ObjectsOnOneLineShareIt) {
  Lines lines;
  EXPECT_EQ(lines.Add(*ParseLink("tcp 10.0.0.1:4001").line), 0u);
  EXPECT_EQ(lines.Add(*ParseLink("serial COM3 9600").line), 1u);
  EXPECT_EQ(lines.Add(*ParseLink("tcp 10.0.0.1:4001").line), 0u);
  EXPECT_EQ(lines.Add(*ParseLink("tcp 10.0.0.1:4002").line), 2u);
}

}  // namespace
