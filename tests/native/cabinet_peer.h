#pragma once
// A test's cabinets on one TCP line of 127.0.0.1: they answer as the emulated cabinet does, one
// request at a time, and note each request's address, when it came and when its reply began to
// leave. Used by the tests of the host's exchange round and of the gateway's host loop.
#include <gtest/gtest.h>

#include <asio.hpp>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "cabinet/cabinet_model.h"
#include "host/line_timing.h"

namespace toran::host::testing {

class CabinetPeer {
 public:
  explicit CabinetPeer(const std::vector<std::string>& addresses)
      : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    for (const std::string& a : addresses)
      cabinets_.emplace_back(a, toran::cabinet::CabinetBehaviour{});
    thread_ = std::thread([this] { Serve(); });
  }
  ~CabinetPeer() {
    asio::error_code ignored;
    acceptor_.close(ignored);
    Join();
  }
  // Once the host has closed the line.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  unsigned port() const { return acceptor_.local_endpoint().port(); }
  struct Seen {
    std::string address;
    LineClock::time_point came, answered;
  };
  // After Join.
  const std::vector<Seen>& seen() const { return seen_; }

 private:
  void Serve() {
    asio::error_code ec;
    acceptor_.accept(socket_, ec);
    if (ec) return;
    socket_.set_option(asio::ip::tcp::no_delay(true));
    for (;;) {
      std::vector<std::uint8_t> request(1);
      if (asio::read(socket_, asio::buffer(request), ec) != 1) return;
      request.resize(1u + request[0]);
      asio::read(socket_, asio::buffer(request.data() + 1, request[0]), ec);
      if (ec || request.size() < 2 || request.size() < 2u + request[1]) return;
      Seen s{
          std::string(request.begin() + 2, request.begin() + 2 + request[1]), LineClock::now(), {}};
      for (toran::cabinet::CabinetModel& c : cabinets_)
        if (c.address() == s.address) {
          const toran::cabinet::Answer answer = c.Take(request);
          // Noted before the write: the host cannot hear the reply earlier, however late this
          // thread runs after it, so a gap measured from here is never too short.
          s.answered = LineClock::now();
          asio::write(socket_, asio::buffer(answer.reply), ec);
        }
      seen_.push_back(s);
    }
  }
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  asio::ip::tcp::socket socket_{io_};
  std::vector<toran::cabinet::CabinetModel> cabinets_;
  std::vector<Seen> seen_;
  std::thread thread_;
};

// The line's first rounds of requests (after Join) came in turn through the addresses, each no
// sooner than the gap after the reply before it: never two exchanges on the line at once.
inline void ExpectRequestsInTurn(const CabinetPeer& peer, const std::vector<std::string>& addresses,
                                 std::size_t rounds, LineClock::duration gap) {
  const std::vector<CabinetPeer::Seen>& seen = peer.seen();
  const std::size_t requests = rounds * addresses.size();
  ASSERT_GE(seen.size(), requests);
  for (std::size_t i = 0; i < requests; ++i) {
    SCOPED_TRACE("request " + std::to_string(i + 1));
    EXPECT_EQ(seen[i].address, addresses[i % addresses.size()]) << "not in turn";
    if (i > 0)
      EXPECT_GE(seen[i].came - seen[i - 1].answered, gap) << "sent before the line was free";
  }
}

}  // namespace toran::host::testing
