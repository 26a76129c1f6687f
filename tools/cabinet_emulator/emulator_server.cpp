#include "tools/cabinet_emulator/emulator_server.h"

#include <algorithm>
#include <asio.hpp>
#include <csignal>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "cabinet/request_assembler.h"
#include "host/exchange_log.h"
#include "host/serial_port.h"
#include "host/system_reason.h"
#include "host/text_words.h"
#include "platform/clock.h"

namespace toran::cabinet_emulator {
namespace {

using std::chrono::milliseconds;
// The log message in OpenSerial spells this pause out as 3 s, so the two have to change together.
constexpr milliseconds kReopenAfter{3000};

class Logger {
 public:
  explicit Logger(std::FILE* out) : out_(out) {}
  void Line(const std::string& line) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
  }
  void Event(const std::string& who, const std::string& what) {
    Line(platform::LogTimeNow() + "  " + who + "  event | " + what);
  }

 private:
  std::FILE* out_;
};

// Reads requests from one stream and answers them; Stream is a serial port or a TCP socket.
// Paced (a character's time given), a reply goes out a byte at a time, each at the moment its
// last bit would arrive on a wire: after the request's own time on it, which a pseudo-terminal
// passes at once, and one character's time after the byte before it.
template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
 public:
  using Clock = std::chrono::steady_clock;
  Session(Stream stream, std::string name, CabinetBus& bus, Logger& log, milliseconds gap,
          std::chrono::nanoseconds character, std::function<void(const asio::error_code&)> lost)
      : stream_(std::move(stream)),
        gap_timer_(stream_.get_executor()),
        pace_timer_(stream_.get_executor()),
        name_(std::move(name)),
        bus_(bus),
        log_(log),
        assembler_(gap),
        gap_(gap),
        character_(character),
        lost_(std::move(lost)) {}

  void Start() { Read(); }
  void Stop() {
    asio::error_code ignored;
    stream_.close(ignored);
    gap_timer_.cancel();
    pace_timer_.cancel();
  }

 private:
  void Read() {
    // The handler's copy of the shared_ptr keeps the session alive as long as an operation is
    // pending. The next read starts only after the bytes are handled, because each read fills the
    // same buffer.
    stream_.async_read_some(asio::buffer(in_), [self = this->shared_from_this()](
                                                   const asio::error_code& ec, std::size_t n) {
      if (ec) return self->Lost(ec);
      self->Received(std::span<const std::uint8_t>(self->in_.data(), n));
      self->Read();
    });
  }

  // A read and a write can both fail on one broken stream; done_ lets only the first of them
  // report it. An aborted operation closes the session without calling lost_.
  void Lost(const asio::error_code& ec) {
    if (done_) return;
    done_ = true;
    Stop();
    if (ec != asio::error::operation_aborted) lost_(ec);
  }

  void Received(std::span<const std::uint8_t> bytes) {
    const Clock::time_point came = Clock::now();
    cabinet::RequestAssembler::Fed fed =
        assembler_.Feed(bytes, cabinet::RequestAssembler::Clock::now());
    const std::string time = platform::LogTimeNow();
    LogDropped(fed.dropped);
    for (const auto& frame : fed.frames) {
      CabinetBus::Outcome outcome = bus_.Take(frame, time, name_);
      for (const std::string& line : outcome.log) log_.Line(line);
      if (outcome.reply && character_.count() > 0)
        Pace(*outcome.reply, came + character_ * static_cast<long long>(frame.size()));
      else if (outcome.reply)
        Write(std::move(*outcome.reply));
    }
    WatchGap();
  }

  // An unfinished frame is dropped, and logged, when the gap limit runs out after its last byte.
  void WatchGap() {
    const auto at = assembler_.StaleAt();
    if (!at) return;
    gap_timer_.expires_at(*at);
    gap_timer_.async_wait([self = this->shared_from_this()](const asio::error_code& ec) {
      if (ec || self->done_) return;
      self->LogDropped(self->assembler_.DropStale(cabinet::RequestAssembler::Clock::now()));
    });
  }

  void LogDropped(const std::vector<std::uint8_t>& dropped) {
    if (dropped.empty()) return;
    log_.Event(name_, std::to_string(dropped.size()) +
                          " bytes of an unfinished frame dropped after the gap limit: " +
                          host::HexBytes(dropped));
  }

  // Replies go out one after another, in the order of their requests.
  void Write(std::vector<std::uint8_t> bytes) {
    // The queue owns the bytes during the write, because asio only refers to them. A size of 1
    // after the push means that no write is running. With 2 or more, the handler of the current
    // write will get to this reply, so two writes never mix on the stream.
    out_.push_back(std::move(bytes));
    if (out_.size() == 1) WriteFront();
  }
  void WriteFront() {
    asio::async_write(stream_, asio::buffer(out_.front()),
                      [self = this->shared_from_this()](const asio::error_code& ec, std::size_t) {
                        if (ec) return self->Lost(ec);
                        // The front is removed only now that all its bytes are written; removing
                        // it earlier would free memory still in use.
                        self->out_.pop_front();
                        if (!self->out_.empty()) self->WriteFront();
                      });
  }

  // A reply's bytes each at its moment, from the end of its request on the wire or of the reply
  // before it, whichever is later.
  void Pace(const std::vector<std::uint8_t>& bytes, Clock::time_point request_over) {
    Clock::time_point at = std::max(request_over, paced_until_);
    for (const std::uint8_t b : bytes) paced_.push_back({b, at += character_});
    paced_until_ = at;
    if (!pacing_) PaceNext();
  }
  void PaceNext() {
    pacing_ = !paced_.empty();
    if (!pacing_) return;
    pace_timer_.expires_at(paced_.front().at);
    pace_timer_.async_wait([self = this->shared_from_this()](const asio::error_code& ec) {
      if (ec || self->done_) return;
      // The bytes whose moment has come, together when the timer was late. A wire would not
      // have paused: a pause of half the gap limit is logged, so that a host that cut the
      // reply there is not blamed for it.
      std::vector<std::uint8_t> due;
      const auto now = Clock::now();
      const auto late = now - self->paced_.front().at;
      if (2 * late > self->gap_) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(late).count();
        self->log_.Event(self->name_, "paced byte late by " + std::to_string(us) + " us");
      }
      while (!self->paced_.empty() && self->paced_.front().at <= now) {
        due.push_back(self->paced_.front().byte);
        self->paced_.pop_front();
      }
      auto buffer = std::make_shared<std::vector<std::uint8_t>>(std::move(due));
      asio::async_write(self->stream_, asio::buffer(*buffer),
                        [self, buffer](const asio::error_code& e, std::size_t) {
                          if (e) return self->Lost(e);
                          self->PaceNext();
                        });
    });
  }

  Stream stream_;
  asio::steady_timer gap_timer_, pace_timer_;
  std::string name_;
  CabinetBus& bus_;
  Logger& log_;
  cabinet::RequestAssembler assembler_;
  milliseconds gap_;
  std::chrono::nanoseconds character_;  // zero: unpaced
  struct PacedByte {
    std::uint8_t byte;
    Clock::time_point at;
  };
  std::deque<PacedByte> paced_;
  Clock::time_point paced_until_{};  // the last paced byte's moment
  bool pacing_ = false;              // the pace timer or a paced write is under way
  std::function<void(const asio::error_code&)> lost_;
  std::array<std::uint8_t, 512> in_{};
  std::deque<std::vector<std::uint8_t>> out_;
  bool done_ = false;
};

class Server {
 public:
  Server(const EmulatorOptions& o, CabinetBus& bus, std::FILE* log)
      : o_(o), bus_(bus), log_(log), retry_(io_), end_(io_), signals_(io_, SIGINT, SIGTERM) {}

  int Run() {
    signals_.async_wait([this](const asio::error_code& ec, int) {
      if (!ec) Quit("ended by a signal");
    });
    if (o_.seconds > 0) {
      end_.expires_after(milliseconds(static_cast<long long>(o_.seconds * 1000)));
      end_.async_wait([this](const asio::error_code& ec) {
        if (!ec) Quit("the run time is over");
      });
    }
    for (const auto& key : o_.keys) {
      auto timer = std::make_shared<asio::steady_timer>(io_);
      timer->expires_after(milliseconds(static_cast<long long>(key.at_seconds * 1000)));
      timer->async_wait([this, timer, control = key.control](const asio::error_code& ec) {
        if (!ec) log_.Event("control", control + ": " + bus_.Control(control));
      });
    }
    if (o_.serial.kind == host::LineKind::kSerial) {
      OpenSerial();
    } else if (!Listen()) {
      return 1;
    }
    ReadControls();
    io_.run();
    return 0;
  }

 private:
  // Stopping the context makes run() return without waiting for pending operations, so replies
  // still queued are not sent.
  void Quit(const std::string& why) {
    log_.Event("emulator", why);
    io_.stop();
  }

  void OpenSerial() {
    const std::string name = "serial " + o_.serial.device;
    asio::serial_port port(io_);
    host::HostText step = host::HostText::kLineCannotOpen;
    const asio::error_code ec = OpenSerialPort(port, o_.serial, &step);
    if (ec) {
      // The emulator's output is an exchange log: English in every language.
      const std::string what =
          host::SayIn(host::Language::kEnglish, host::kHostCatalogue, step) + ": " +
          host::SystemReason(ec);
      if (what != last_failure_) log_.Event(name, what + "; trying again every 3 s");
      last_failure_ = what;
      return ReopenLater();
    }
    last_failure_.clear();
    log_.Event(name, "open: " + o_.serial.Text() + ", serving " + std::to_string(bus_.size()) +
                         " cabinet(s)");
    auto session = std::make_shared<Session<asio::serial_port>>(
        std::move(port), name, bus_, log_, o_.gap_limit,
        o_.paced ? host::CharacterTime(o_.serial) : std::chrono::nanoseconds{},
        [this, name](const asio::error_code& e) {
          log_.Event(name, "port lost: " + host::SystemReason(e) + "; opening it again");
          ReopenLater();
        });
    session->Start();
  }

  void ReopenLater() {
    retry_.expires_after(kReopenAfter);
    retry_.async_wait([this](const asio::error_code& ec) {
      if (!ec) OpenSerial();
    });
  }

  bool Listen() {
    asio::error_code ec;
    const auto address = asio::ip::make_address(o_.listen_host, ec);
    const std::string name = "tcp " + o_.listen_host + ":" + std::to_string(o_.listen_port);
    if (ec) {
      log_.Event(name, "no address to listen on: " + host::SystemReason(ec));
      return false;
    }
    const asio::ip::tcp::endpoint at(address, static_cast<unsigned short>(o_.listen_port));
    acceptor_.emplace(io_);
    acceptor_->open(at.protocol(), ec);
    if (!ec) acceptor_->set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor_->bind(at, ec);
    if (!ec) acceptor_->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      log_.Event(name, "cannot listen: " + host::SystemReason(ec));
      return false;
    }
    log_.Event(name, "listening, serving " + std::to_string(bus_.size()) + " cabinet(s)");
    Accept();
    return true;
  }

  void Accept() {
    acceptor_->async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
      if (ec) {
        log_.Event("tcp", "accept failed: " + host::SystemReason(ec));
      } else {
        asio::error_code e;
        const auto peer = socket.remote_endpoint(e);
        const std::string name =
            "client " +
            (e ? std::string("?") : peer.address().to_string() + ":" + std::to_string(peer.port()));
        socket.set_option(asio::ip::tcp::no_delay(true), e);
        log_.Event(name, "connected");
        auto session = std::make_shared<Session<asio::ip::tcp::socket>>(
            std::move(socket), name, bus_, log_, o_.gap_limit, std::chrono::nanoseconds{},
            [this, name](const asio::error_code& why) {
              log_.Event(name, "gone: " + host::SystemReason(why));
            });
        session->Start();
      }
      Accept();
    });
  }

  // Standard input is read on a thread of its own (a console cannot be read asynchronously on
  // every system); each line is carried over to the I/O thread. The thread is left to the end
  // of the process: it may be blocked in a read that nothing can cut short.
  void ReadControls() {
    std::thread([this] {
      std::string line;
      while (std::getline(std::cin, line)) {
        asio::post(io_, [this, line] {
          if (host::Trim(line) == "quit") return Quit("quit");
          if (!host::Trim(line).empty())
            log_.Event("control", std::string(host::Trim(line)) + ": " + bus_.Control(line));
        });
      }
    }).detach();
  }

  const EmulatorOptions& o_;
  CabinetBus& bus_;
  Logger log_;
  // Declared before the timers, the signal set and the acceptor, which are built on it and must be
  // destroyed before it.
  asio::io_context io_;
  asio::steady_timer retry_, end_;
  asio::signal_set signals_;
  std::optional<asio::ip::tcp::acceptor> acceptor_;
  std::string last_failure_;
};

}  // namespace

int RunEmulator(const EmulatorOptions& options, CabinetBus& bus, std::FILE* log) {
  // The server and its I/O context stay to the end of the process, which ends without running
  // destructors: the control thread may still post to them.
  static std::optional<Server> server;
  server.emplace(options, bus, log);
  return server->Run();
}

}  // namespace toran::cabinet_emulator
