#include "host/lines.h"

#include <array>
#include <asio.hpp>
#include <optional>
#include <thread>

#include "host/exchange_log.h"
#include "host/serial_port.h"
#include "host/system_reason.h"

namespace toran::tools {

std::string_view ExchangeEndText(ExchangeEnd end) {
  switch (end) {
    case ExchangeEnd::kComplete:
      return "complete";
    case ExchangeEnd::kTimeout:
      return "the reply timeout ran out";
    case ExchangeEnd::kGap:
      return "the gap limit ran out within the reply";
    case ExchangeEnd::kLineLost:
      return "the line was lost";
    case ExchangeEnd::kNotOpen:
      return "the line is not open: nothing was sent";
  }
  return "";
}

namespace {

using std::chrono::milliseconds;

// One line and its exchange under way. Everything here runs on the I/O thread.
class Line {
 public:
  using Reporter = std::function<void(LineReport)>;
  Line(asio::io_context& io, LineConfig config, milliseconds retry, Reporter report)
      : io_(io),
        config_(std::move(config)),
        name_(config_.Name()),
        retry_(retry),
        report_(std::move(report)),
        retry_timer_(io),
        reply_timer_(io),
        gap_timer_(io),
        stray_timer_(io),
        resolver_(io) {}

  void Open() {
    ++epoch_;
    if (config_.kind == LineKind::kSerial)
      OpenSerial();
    else
      Connect();
  }

  struct Request {
    int object = -1;
    std::vector<std::uint8_t> bytes;
    ReplyTiming timing;
  };

  void Begin(Request request) {
    ReportStray();
    if (!open_) return Finished(request.object, {}, ExchangeEnd::kNotOpen);
    request_ = std::move(request);
    reply_.clear();
    active_ = true;
    const unsigned exchange = ++exchange_;
    const auto sent = [this, exchange](const asio::error_code& ec, std::size_t) {
      if (exchange != exchange_ || !active_) return;
      if (ec) return Lost(ec);
      reply_timer_.expires_after(milliseconds(request_.timing.reply_timeout_ms));
      reply_timer_.async_wait([this, exchange](const asio::error_code& e) {
        if (!e && exchange == exchange_ && active_) Finish(ExchangeEnd::kTimeout);
      });
    };
    if (serial_)
      asio::async_write(*serial_, asio::buffer(request_.bytes), sent);
    else
      asio::async_write(*socket_, asio::buffer(request_.bytes), sent);
  }

 private:
  void Event(std::string what) {
    LineReport r;
    r.line = name_;
    r.event = std::move(what);
    report_(std::move(r));
  }

  void Finished(int object, std::vector<std::uint8_t> reply, ExchangeEnd end) {
    LineReport r;
    r.line = name_;
    r.object = object;
    r.reply = std::move(reply);
    r.end = end;
    report_(std::move(r));
  }

  void OpenSerial() {
    serial_.emplace(io_);
    std::string step;
    if (const asio::error_code ec = OpenSerialPort(*serial_, config_, &step))
      return Failed(step, ec);
    Opened("open: " + config_.Text());
  }

  void Connect() {
    const unsigned epoch = epoch_;
    resolver_.async_resolve(
        config_.host, std::to_string(config_.port),
        [this, epoch](const asio::error_code& ec, asio::ip::tcp::resolver::results_type found) {
          if (epoch != epoch_) return;
          if (ec) return Failed("cannot find the host", ec);
          socket_.emplace(io_);
          asio::async_connect(*socket_, found,
                              [this, epoch](const asio::error_code& e, const auto& at) {
                                if (epoch != epoch_) return;
                                if (e) return Failed("cannot connect", e);
                                asio::error_code ignored;
                                socket_->set_option(asio::ip::tcp::no_delay(true), ignored);
                                Opened("connected to " + at.address().to_string() + ":" +
                                       std::to_string(at.port()));
                              });
        });
  }

  void Opened(std::string what) {
    open_ = true;
    last_failure_.clear();
    Event(std::move(what));
    Read();
  }

  // Each failure is logged when its reason changes, not at every retry.
  void Failed(const std::string& step, const asio::error_code& ec) {
    Close();
    const std::string what = step + ": " + SystemReason(ec);
    if (what != last_failure_)
      Event(what + "; trying again every " + std::to_string(retry_.count()) + " ms");
    last_failure_ = what;
    RetryLater();
  }

  void Lost(const asio::error_code& ec) {
    ReportStray();
    const bool was_active = active_;
    Close();
    last_failure_.clear();
    Event("line lost: " + SystemReason(ec) + "; opening it again");
    if (was_active) Finish(ExchangeEnd::kLineLost);
    RetryLater();
  }

  void RetryLater() {
    const unsigned epoch = epoch_;
    retry_timer_.expires_after(retry_);
    retry_timer_.async_wait([this, epoch](const asio::error_code& ec) {
      if (!ec && epoch == epoch_) Open();
    });
  }

  void Close() {
    ++epoch_;
    open_ = false;
    asio::error_code ignored;
    if (serial_) serial_->close(ignored);
    if (socket_) socket_->close(ignored);
  }

  void Read() {
    const unsigned epoch = epoch_;
    const auto got = [this, epoch](const asio::error_code& ec, std::size_t n) {
      if (epoch != epoch_) return;
      if (ec) return Lost(ec);
      Received(std::span<const std::uint8_t>(in_.data(), n));
      Read();
    };
    if (serial_)
      serial_->async_read_some(asio::buffer(in_), got);
    else
      socket_->async_read_some(asio::buffer(in_), got);
  }

  void Received(std::span<const std::uint8_t> bytes) {
    std::size_t used = 0;
    if (active_) {
      while (used < bytes.size() && !Whole()) reply_.push_back(bytes[used++]);
      if (Whole()) {
        Finish(ExchangeEnd::kComplete);
      } else {
        const unsigned exchange = exchange_;
        gap_timer_.expires_after(milliseconds(request_.timing.gap_limit_ms));
        gap_timer_.async_wait([this, exchange](const asio::error_code& e) {
          if (!e && exchange == exchange_ && active_) Finish(ExchangeEnd::kGap);
        });
      }
    }
    if (used < bytes.size()) {
      // Stray bytes come in bursts: reported once the line has been quiet for the gap limit.
      stray_.insert(stray_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(used), bytes.end());
      stray_timer_.expires_after(milliseconds(request_.timing.gap_limit_ms));
      stray_timer_.async_wait([this](const asio::error_code& e) {
        if (!e) ReportStray();
      });
    }
  }

  void ReportStray() {
    if (stray_.empty()) return;
    Event(std::to_string(stray_.size()) +
          " bytes between exchanges, discarded: " + HexBytes(stray_));
    stray_.clear();
  }

  bool Whole() const { return !reply_.empty() && ReplyComplete(reply_.size(), reply_[0]); }

  void Finish(ExchangeEnd end) {
    active_ = false;
    ++exchange_;
    reply_timer_.cancel();
    gap_timer_.cancel();
    Finished(request_.object, std::move(reply_), end);
    reply_.clear();
  }

  asio::io_context& io_;
  LineConfig config_;
  std::string name_;
  milliseconds retry_;
  Reporter report_;
  std::optional<asio::serial_port> serial_;
  std::optional<asio::ip::tcp::socket> socket_;
  asio::steady_timer retry_timer_, reply_timer_, gap_timer_, stray_timer_;
  asio::ip::tcp::resolver resolver_;
  std::array<std::uint8_t, 512> in_{};
  unsigned epoch_ = 0;     // a handler of an earlier opening finds it changed and does nothing
  unsigned exchange_ = 0;  // likewise for the timers of an earlier exchange
  bool open_ = false;
  bool active_ = false;
  std::string last_failure_;
  Request request_;
  std::vector<std::uint8_t> reply_;
  std::vector<std::uint8_t> stray_;  // received between exchanges, not yet reported
};

}  // namespace

struct Lines::Engine {
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  std::vector<std::unique_ptr<Line>> lines;
  std::thread thread;

  ~Engine() {
    io.stop();
    if (thread.joinable()) thread.join();
  }
};

Lines::Lines(std::function<std::string()> clock_text, std::chrono::milliseconds retry)
    : clock_text_(std::move(clock_text)), retry_(retry), engine_(std::make_unique<Engine>()) {}

Lines::~Lines() = default;

std::size_t Lines::Add(const LineConfig& config) {
  for (std::size_t i = 0; i < configs_.size(); ++i)
    if (configs_[i].Name() == config.Name()) return i;
  configs_.push_back(config);
  busy_.push_back(false);
  engine_->lines.push_back(std::make_unique<Line>(engine_->io, config, retry_,
                                                  [this](LineReport r) { Report(std::move(r)); }));
  return configs_.size() - 1;
}

void Lines::Start() {
  for (auto& line : engine_->lines) asio::post(engine_->io, [l = line.get()] { l->Open(); });
  engine_->thread = std::thread([this] {
    // A handler that throws (nothing but a failed allocation can) ends this line's service
    // without taking the host down.
    for (;;) {
      try {
        engine_->io.run();
        return;
      } catch (const std::exception& e) {
        LineReport r;
        r.line = "lines";
        r.event = std::string("I/O failure: ") + e.what();
        Report(std::move(r));
      }
    }
  });
}

bool Lines::Busy(std::size_t line) const {
  const std::lock_guard lock(mutex_);
  return line < busy_.size() && busy_[line];
}

bool Lines::Send(std::size_t line, int object, std::span<const std::uint8_t> request,
                 ReplyTiming timing) {
  {
    const std::lock_guard lock(mutex_);
    if (line >= busy_.size() || busy_[line]) return false;
    busy_[line] = true;
  }
  Line::Request r{object, {request.begin(), request.end()}, timing};
  asio::post(engine_->io, [l = engine_->lines[line].get(), r = std::move(r)]() mutable {
    l->Begin(std::move(r));
  });
  return true;
}

void Lines::Report(LineReport report) {
  report.time = clock_text_();
  {
    const std::lock_guard lock(mutex_);
    reports_.push_back(std::move(report));
  }
  reported_.notify_all();
}

std::vector<LineReport> Lines::Take() {
  const std::lock_guard lock(mutex_);
  std::vector<LineReport> out = std::move(reports_);
  reports_.clear();
  for (const LineReport& r : out)
    if (r.object >= 0)
      for (std::size_t i = 0; i < configs_.size(); ++i)
        if (configs_[i].Name() == r.line) busy_[i] = false;
  return out;
}

bool Lines::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return reported_.wait_for(lock, timeout, [this] { return !reports_.empty(); });
}

}  // namespace toran::tools
