#include "host/lines.h"

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <optional>
#include <thread>
#include <utility>

#include "host/exchange_log.h"
#include "host/host_texts.h"
#include "host/serial_port.h"
#include "host/system_reason.h"

namespace toran::host {

using std::chrono::milliseconds;

namespace {

// Bytes between exchanges: how many of them the report shows, and how many without a pause of
// the gap limit make a line taken for a broken one (a reply holds at most 256).
constexpr std::size_t kStrayShown = 32;
constexpr std::size_t kBabbleBytes = 4096;
// Nor may stray bytes hold a line longer than this: a request waiting for the line's silence
// would miss the plug-in's retry.
constexpr milliseconds kBabbleTime{10000};

// A line's event in English, for the exchange log that programs read, and in the user's
// language, for a person's log.
struct Words {
  std::string english;
  std::string said;
};
Words Both(HostText id, std::initializer_list<std::string_view> args) {
  return {SayIn(Language::kEnglish, kHostCatalogue, id, args), Say(id, args)};
}

}  // namespace

// One line and its exchange under way. Everything here runs on the I/O thread; the timing
// rules are those of line_timing.h, and this class only sets its timers to their moments.
class Lines::Line {
 public:
  Line(asio::io_context& io, Lines& owner, std::size_t index, LineConfig config)
      : io_(io),
        owner_(owner),
        index_(index),
        config_(std::move(config)),
        name_(config_.Name()),
        retry_timer_(io),
        turn_timer_(io),
        reply_timer_(io),
        stray_timer_(io),
        free_timer_(io),
        resolver_(io) {}

  const std::string& name() const { return name_; }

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
    if (!open_) {
      Finished(request.object, {}, ExchangeEnd::kNotOpen);
      return CheckFree();
    }
    request_ = std::move(request);
    waiting_ = true;
    SendWhenSilent();
  }

  // For good: nothing of it runs again, nothing more is reported but this.
  void Retire() {
    watch_.reset();
    ReportStray();
    Close();
    ++exchange_;
    waiting_ = false;
    reading_.reset();
    for (asio::steady_timer* t : {&retry_timer_, &turn_timer_, &reply_timer_, &free_timer_})
      t->cancel();
    resolver_.cancel();
    Event(Both(HostText::kLineClosedRemoved, {}));
  }

  // The host waits to hear when the line is free for a request with this gap limit.
  void WatchFree(milliseconds gap_limit) {
    watch_ = gap_limit;
    CheckFree();
  }

 private:
  milliseconds GapLimit() const { return milliseconds(request_.timing.gap_limit_ms); }

  // The request waits until the line has been silent for the gap limit (LineSilence); bytes
  // arriving meanwhile move that moment on, and it is looked at again then.
  void SendWhenSilent() {
    const auto at = owner_.SendableAt(index_, GapLimit());
    const unsigned exchange = exchange_;
    if (LineClock::now() < at) {
      turn_timer_.expires_at(at);
      turn_timer_.async_wait([this, exchange](const asio::error_code& e) {
        if (!e && exchange == exchange_ && waiting_) SendWhenSilent();
      });
      return;
    }
    ReportStray();
    waiting_ = false;
    reading_.emplace(request_.timing);
    const auto sent = [this, exchange](const asio::error_code& ec, std::size_t) {
      if (exchange != exchange_ || !reading_) return;
      if (ec) return Lost(ec);
      reading_->Sent(LineClock::now());
      LookAgain();
    };
    if (serial_)
      asio::async_write(*serial_, asio::buffer(request_.bytes), sent);
    else
      asio::async_write(*socket_, asio::buffer(request_.bytes), sent);
  }

  // The reply's timer, at the next moment it may be over.
  void LookAgain() {
    const auto at = reading_->NextLook();
    if (at == LineClock::time_point::max()) return;
    const unsigned exchange = exchange_;
    reply_timer_.expires_at(at);
    reply_timer_.async_wait([this, exchange](const asio::error_code& e) {
      if (e || exchange != exchange_ || !reading_) return;
      if (const auto end = reading_->Over(LineClock::now()))
        Finish(*end);
      else
        LookAgain();
    });
  }

  // Free when nothing is under way or held and the line has been silent for the gap limit the
  // host waits for; an exchange's end and a stray report look again, and bytes that come move
  // the moment on.
  void CheckFree() {
    if (!watch_ || waiting_ || reading_ || stray_count_ > 0) return;
    const auto at = owner_.SendableAt(index_, *watch_);
    if (LineClock::now() < at) {
      free_timer_.expires_at(at);
      free_timer_.async_wait([this](const asio::error_code& e) {
        if (!e) CheckFree();
      });
      return;
    }
    watch_.reset();
    owner_.BecameFree(index_);
  }

  void Event(Words what, bool trouble = false) {
    LineReport r;
    r.line = name_;
    r.index = index_;
    r.event = std::move(what.english);
    r.said = std::move(what.said);
    r.trouble = trouble;
    owner_.Report(std::move(r));
  }
  // The report of the stray bytes held, which lets the line be free again in the same step.
  void StrayEvent(Words what) {
    LineReport r;
    r.line = name_;
    r.index = index_;
    r.event = std::move(what.english);
    r.said = std::move(what.said);
    r.trouble = true;
    owner_.Report(std::move(r), index_);
  }

  void Finished(int object, std::vector<std::uint8_t> reply, ExchangeEnd end) {
    LineReport r;
    r.line = name_;
    r.index = index_;
    r.object = object;
    r.reply = std::move(reply);
    r.end = end;
    owner_.Report(std::move(r));
  }

  void OpenSerial() {
    serial_.emplace(io_);
    HostText step = HostText::kLineCannotOpen;
    if (const asio::error_code ec = OpenSerialPort(*serial_, config_, &step))
      return Failed(step, ec);
    Opened(Both(HostText::kLineOpen, {config_.Text()}));
  }

  void Connect() {
    const unsigned epoch = epoch_;
    resolver_.async_resolve(
        config_.host, std::to_string(config_.port),
        [this, epoch](const asio::error_code& ec, asio::ip::tcp::resolver::results_type found) {
          if (epoch != epoch_) return;
          if (ec) return Failed(HostText::kLineCannotFindHost, ec);
          socket_.emplace(io_);
          asio::async_connect(*socket_, found,
                              [this, epoch](const asio::error_code& e, const auto& at) {
                                if (epoch != epoch_) return;
                                if (e) return Failed(HostText::kLineCannotConnect, e);
                                asio::error_code ignored;
                                socket_->set_option(asio::ip::tcp::no_delay(true), ignored);
                                Opened(Both(HostText::kLineConnectedTo,
                                            {at.address().to_string() + ":" +
                                             std::to_string(at.port())}));
                              });
        });
  }

  void Opened(Words what) {
    open_ = true;
    whole_exchange_ = false;
    last_failure_.clear();
    Event(std::move(what));
    Read();
  }

  // Each failure is logged when its reason changes, not at every retry.
  void Failed(HostText step, const asio::error_code& ec) {
    Close();
    const Words done = Both(step, {});
    const std::string reason = SystemReason(ec);
    const std::string what = done.english + ": " + reason;
    const std::string retry = std::to_string(owner_.retry_.count());
    if (what != last_failure_)
      Event({SayIn(Language::kEnglish, kHostCatalogue, HostText::kLineFailed,
                   {done.english, reason, retry}),
             Say(HostText::kLineFailed, {done.said, reason, retry})},
            true);
    last_failure_ = what;
    RetryAfter(owner_.retry_);
  }

  void Lost(const asio::error_code& ec) {
    ReportStray();
    const bool under_way = waiting_ || reading_;
    Close();
    last_failure_.clear();
    const milliseconds delay = ReopenDelay(whole_exchange_, owner_.retry_);
    Event(delay.count() == 0
              ? Both(HostText::kLineLostAtOnce, {SystemReason(ec)})
              : Both(HostText::kLineLostIn, {SystemReason(ec), std::to_string(delay.count())}),
          true);
    if (under_way) Finish(ExchangeEnd::kLineLost);
    RetryAfter(delay);
  }

  void RetryAfter(milliseconds delay) {
    const unsigned epoch = epoch_;
    retry_timer_.expires_after(delay);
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
      if (epoch == epoch_) Read();  // unless the bytes closed the line
    };
    if (serial_)
      serial_->async_read_some(asio::buffer(in_), got);
    else
      socket_->async_read_some(asio::buffer(in_), got);
  }

  void Received(std::span<const std::uint8_t> bytes) {
    const auto now = LineClock::now();
    owner_.Heard(index_);
    std::size_t used = 0;
    if (reading_) {
      used = reading_->Take(bytes, now);
      if (reading_->Over(now) == ExchangeEnd::kComplete)
        Finish(ExchangeEnd::kComplete);
      else
        LookAgain();
    }
    if (used < bytes.size()) {
      // Stray bytes come in bursts: reported once the line has been quiet for the gap limit.
      // Until they are reported the line is not free: the host hears of them before it sends.
      // Only their count and their first bytes are kept.
      const auto more = bytes.subspan(used);
      if (stray_count_ == 0) {
        owner_.Hold(index_);
        stray_since_ = now;
      }
      stray_count_ += more.size();
      const std::size_t room = kStrayShown - stray_.size();
      stray_.insert(stray_.end(), more.begin(),
                    more.begin() + static_cast<std::ptrdiff_t>(std::min(room, more.size())));
      if (stray_count_ > kBabbleBytes || now - stray_since_ > kBabbleTime) return Babbled();
      stray_timer_.expires_after(GapLimit());
      stray_timer_.async_wait([this](const asio::error_code& e) {
        if (!e) ReportStray();
      });
    }
  }

  void ReportStray() {
    if (stray_count_ == 0) return;
    const std::size_t count = stray_count_;
    const std::string shown = HexBytes(stray_);
    StrayEvent(Both(HostText::kLineStray,
                    {std::to_string(count), shown + (count > stray_.size() ? " ..." : "")}));
    ClearStray();
    CheckFree();
  }
  void ClearStray() {
    stray_.clear();
    stray_count_ = 0;
    stray_timer_.cancel();
  }

  // The line talks on without the pause a line waiting for requests keeps: a peer out of
  // control, or noise. It is served as a broken line: closed, opened again after the retry
  // interval; its requests meanwhile end unsent and count as unanswered.
  void Babbled() {
    Words what = Both(
        HostText::kLineBabbles,
        {std::to_string(stray_count_),
         std::to_string(
             std::chrono::duration_cast<milliseconds>(LineClock::now() - stray_since_).count()),
         std::to_string(GapLimit().count()), HexBytes(stray_),
         std::to_string(owner_.retry_.count())});
    ClearStray();
    const bool under_way = waiting_ || reading_;
    Close();
    last_failure_.clear();
    StrayEvent(std::move(what));
    if (under_way) Finish(ExchangeEnd::kLineLost);
    RetryAfter(owner_.retry_);
    CheckFree();
  }

  void Finish(ExchangeEnd end) {
    std::vector<std::uint8_t> reply =
        reading_ ? std::move(reading_->bytes()) : std::vector<std::uint8_t>{};
    if (end == ExchangeEnd::kComplete) whole_exchange_ = true;
    waiting_ = false;
    reading_.reset();
    ++exchange_;
    turn_timer_.cancel();
    reply_timer_.cancel();
    Finished(request_.object, std::move(reply), end);
    CheckFree();
  }

  asio::io_context& io_;
  Lines& owner_;
  std::size_t index_;
  LineConfig config_;
  std::string name_;
  std::optional<asio::serial_port> serial_;
  std::optional<asio::ip::tcp::socket> socket_;
  asio::steady_timer retry_timer_, turn_timer_, reply_timer_, stray_timer_, free_timer_;
  asio::ip::tcp::resolver resolver_;
  std::array<std::uint8_t, 512> in_{};
  unsigned epoch_ = 0;     // a handler of an earlier opening finds it changed and does nothing
  unsigned exchange_ = 0;  // likewise for the timers of an earlier exchange
  bool open_ = false;
  bool whole_exchange_ = false;  // a reply came whole since the line was last opened
  std::string last_failure_;
  Request request_;
  bool waiting_ = false;                 // the request waits for the line's silence
  std::optional<ReplyReading> reading_;  // the request is going or gone out: its reply
  std::vector<std::uint8_t> stray_;      // the first bytes received between exchanges
  std::size_t stray_count_ = 0;          // all of them, not yet reported
  LineClock::time_point stray_since_{};  // when the first of them came
  std::optional<milliseconds> watch_;    // the host waits to hear the line free for this gap
};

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

Lines::Lines(std::chrono::milliseconds retry)
    : retry_(retry), engine_(std::make_unique<Engine>()) {}

Lines::~Lines() = default;

std::size_t Lines::Add(const LineConfig& config) {
  {
    const std::lock_guard lock(mutex_);  // after Start the I/O thread reads these
    const auto [at, added] = by_name_.try_emplace(config.Name(), busy_.size());
    if (!added) return at->second;
    busy_.push_back(false);
    holding_.push_back(false);
    freed_.push_back(false);
    untaken_.push_back(0);
    silence_.emplace_back();
  }
  engine_->lines.push_back(
      std::make_unique<Line>(engine_->io, *this, engine_->lines.size(), config));
  if (started_) asio::post(engine_->io, [l = engine_->lines.back().get()] { l->Open(); });
  return engine_->lines.size() - 1;
}

void Lines::Retire(std::size_t line) {
  if (line >= engine_->lines.size()) return;
  {
    const std::lock_guard lock(mutex_);
    const auto it = by_name_.find(engine_->lines[line]->name());
    if (it == by_name_.end() || it->second != line) return;  // retired already
    by_name_.erase(it);
    busy_[line] = true;  // never free again: no request goes to it
  }
  asio::post(engine_->io, [l = engine_->lines[line].get()] { l->Retire(); });
}

void Lines::OnReports(std::function<void()> notice) {
  notice_ = std::move(notice);
}

void Lines::Start() {
  started_ = true;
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
        r.index = busy_.size();  // no line's
        const Words what = Both(HostText::kLineIoFailure, {e.what()});
        r.event = what.english;
        r.said = what.said;
        r.trouble = true;
        Report(std::move(r));
      }
    }
  });
}

bool Lines::Busy(std::size_t line) const {
  const std::lock_guard lock(mutex_);
  return line < busy_.size() && busy_[line];
}

bool Lines::Free(std::size_t line, std::chrono::milliseconds gap_limit) const {
  const std::lock_guard lock(mutex_);
  // Everything the line said is heard first: a report of it not yet taken keeps it waiting, so
  // the log tells of the bytes before the request that follows them.
  if (line >= busy_.size() || busy_[line] || holding_[line] || untaken_[line] > 0) return false;
  return silence_[line].MaySend(LineClock::now(), gap_limit);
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

void Lines::Report(LineReport report, std::optional<std::size_t> release) {
  bool call = false;
  {
    const std::lock_guard lock(mutex_);
    if (report.index < untaken_.size()) ++untaken_[report.index];
    reports_.push_back(std::move(report));
    if (release) holding_[*release] = false;
    call = !std::exchange(noticed_, true);
  }
  reported_.notify_all();
  if (call && notice_) notice_();
}

void Lines::BecameFree(std::size_t line) {
  bool call = false;
  {
    const std::lock_guard lock(mutex_);
    if (freed_[line]) return;
    freed_[line] = true;
    free_.push_back(line);
    call = !std::exchange(noticed_, true);
  }
  reported_.notify_all();
  if (call && notice_) notice_();
}

void Lines::WhenFree(std::size_t line, std::chrono::milliseconds gap_limit) {
  if (line >= engine_->lines.size()) return;
  asio::post(engine_->io, [l = engine_->lines[line].get(), gap_limit] { l->WatchFree(gap_limit); });
}

std::vector<std::size_t> Lines::TakeFree() {
  const std::lock_guard lock(mutex_);
  noticed_ = false;
  std::vector<std::size_t> out = std::move(free_);
  free_.clear();
  for (const std::size_t line : out) freed_[line] = false;
  return out;
}

void Lines::Hold(std::size_t line) {
  const std::lock_guard lock(mutex_);
  holding_[line] = true;
}

void Lines::Heard(std::size_t line) {
  const std::lock_guard lock(mutex_);
  silence_[line].Heard(LineClock::now());
}

LineClock::time_point Lines::SendableAt(std::size_t line,
                                        std::chrono::milliseconds gap_limit) const {
  const std::lock_guard lock(mutex_);
  return silence_[line].SendableAt(gap_limit);
}

std::vector<LineReport> Lines::Take() {
  const std::lock_guard lock(mutex_);
  noticed_ = false;
  std::vector<LineReport> out = std::move(reports_);
  reports_.clear();
  for (const LineReport& r : out) {
    if (r.index >= busy_.size()) continue;  // the I/O thread's own failure
    untaken_[r.index] = 0;
    if (r.object >= 0) busy_[r.index] = false;
  }
  return out;
}

bool Lines::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return reported_.wait_for(lock, timeout, [this] { return !reports_.empty() || !free_.empty(); });
}

}  // namespace toran::host
