#include "tools/gateway/modbus/modbus_server.h"

#include <array>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <map>
#include <vector>

#include "host/system_reason.h"
#include "host_interface/date_time.h"
#include "platform/clock.h"
#include "tools/gateway/event_log.h"
#include "tools/gateway/log_texts.h"
#include "tools/gateway/modbus/mbap_frame.h"

namespace toran::gateway::modbus {

// The units of the site's cabinets, filled from their snapshots when a request asks.
class ModbusServer::Directory final : public UnitDirectory {
 public:
  explicit Directory(Site& site) : site_(site) { Build(); }
  void Build() {
    numbers_.clear();
    for (const int number : site_.Numbers())
      if (const int unit = site_.SnapshotRef(number).unit; unit != 0) numbers_[unit] = number;
  }
  bool Fill(int unit, modbus_mapping_t* into) override {
    const auto it = numbers_.find(unit);
    if (it == numbers_.end()) return false;
    FillImage(site_.SnapshotRef(it->second), ToDateTime(platform::LocalNow()), into);
    return true;
  }
  CommandRefusal Command(int unit, const CabinetCommand& command) override {
    const auto it = numbers_.find(unit);
    return it == numbers_.end() ? CommandRefusal::kUnknownCabinet
                                : site_.Command(it->second, command, "modbus " + client_);
  }
  // The client whose request is being handled (all on the loop thread), for the journal.
  void Serving(const std::string& client) { client_ = client; }

 private:
  std::string client_;
  Site& site_;
  std::map<int, int> numbers_;  // unit -> object number
};

class ModbusServer::Connection : public std::enable_shared_from_this<Connection> {
 public:
  using Clock = std::chrono::steady_clock;

  Connection(ModbusServer& server, asio::ip::tcp::socket socket, std::string address,
             std::string name, bool may_write)
      : server_(server),
        socket_(std::move(socket)),
        address_(std::move(address)),
        name_(std::move(name)),
        may_write_(may_write),
        timer_(socket_.get_executor()),
        heard_(Clock::now()) {}

  const std::string& address() const { return address_; }
  void may_write(bool may) { may_write_ = may; }
  const std::string& name() const { return name_; }
  // Whether the client ever sent a whole request, and when its last bytes came (or it
  // connected): which client makes room for a new one.
  bool served() const { return served_; }
  Clock::time_point heard() const { return heard_; }

  void Start() {
    asio::error_code ignored;
    socket_.non_blocking(true, ignored);  // write_some below never waits
    Process();
  }

  void Close() {
    done_ = true;
    asio::error_code ignored;
    timer_.cancel();
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  // Closed, and the log told why; kind: the reason's kind, for the log's bound.
  void End(LogText kind, const std::string& why) {
    if (done_) return;
    Close();
    server_.Closed(this, kind, why);
  }

 private:
  // The one deadline that stands: while a request is begun and the rest is awaited, the frame
  // limit from when the waiting began (a client that trickles its bytes holds no place for
  // long); otherwise the idle limit from the last bytes received (a client that neither sends
  // nor reads its replies is closed when it runs out). A wait that has come due is checked
  // against the deadline that stands then, which later bytes may have moved.
  void Arm() {
    const GatewayConfig& c = server_.site_.config();
    deadline_ = heard_ + std::chrono::seconds(c.idle_seconds);
    frame_due_ = false;
    if (frame_started_ && !writing_ && *frame_started_ + server_.frame_limit_ < deadline_) {
      deadline_ = *frame_started_ + server_.frame_limit_;
      frame_due_ = true;
    }
    timer_.expires_at(deadline_);
    timer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
      if (ec || self->done_) return;
      if (Clock::now() < self->deadline_) return self->Arm();
      self->TimedOut();
    });
  }

  void TimedOut() {
    const GatewayConfig& c = server_.site_.config();
    if (frame_due_) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(server_.frame_limit_);
      return End(LogText::kKindNotWhole,
                 Say(LogText::kClientRequestNotWhole,
                     {std::to_string(pending_.size()), std::to_string(ms.count())}));
    }
    End(writing_ ? LogText::kKindRepliesUnread : LogText::kKindIdle,
        Say(writing_ ? LogText::kClientRepliesUnread : LogText::kClientIdle,
            {std::to_string(c.idle_seconds)}));
  }

  void Read() {
    Arm();
    socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](
                                                      const asio::error_code& ec, std::size_t n) {
      if (self->done_) return;
      if (ec) {
        if (ec == asio::error::eof)
          return self->End(LogText::kKindDisconnected, Say(LogText::kClientDisconnected));
        return self->End(LogText::kKindGone,
                         Say(LogText::kClientGone, {host::SystemReason(ec)}));
      }
      self->pending_.insert(self->pending_.end(), self->chunk_.begin(),
                            self->chunk_.begin() + static_cast<std::ptrdiff_t>(n));
      self->heard_ = Clock::now();
      self->Process();
    });
  }

  // Answers the whole requests received, one at a time; reads on when none is left.
  void Process() {
    const FrameCheck check = CheckFrame(pending_);
    if (check.status == FrameStatus::kNeedMore) {
      // The frame limit runs from its first byte, or from when the server came back to
      // reading if that byte came while a reply was still going out.
      if (pending_.empty())
        frame_started_.reset();
      else if (!frame_started_)
        frame_started_ = Clock::now();
      return Read();
    }
    if (check.status == FrameStatus::kGarbage)
      return End(LogText::kKindNoModbus,
                 Say(LogText::kClientNoModbus, {std::to_string(pending_[2] << 8 | pending_[3]),
                                                    std::to_string(pending_[4] << 8 | pending_[5])}));
    served_ = true;
    frame_started_.reset();
    const std::span<const std::uint8_t> request(pending_.data(), check.length);
    server_.directory_->Serving(address_);
    Answer answer = server_.handler_->Handle(request, may_write_);
    // A client writing in a loop is held to the same bound as one connecting in a loop.
    if (answer.write)
      server_.connection_log_.Line(
          Say(answer.taken ? LogText::kKindWriteTaken : LogText::kKindWriteRefused),
          Say(LogText::kModbusClientWrite, {name_, std::to_string(request[6]), answer.what}));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(check.length));
    if (answer.reply.empty()) return Process();
    out_ = std::move(answer.reply);
    // The reply almost always fits the socket's buffer at once: written here, without a trip
    // through the loop; what does not fit goes out asynchronously, and the client's next
    // request waits for it.
    asio::error_code ec;
    const std::size_t written = socket_.write_some(asio::buffer(out_), ec);
    if (ec && ec != asio::error::would_block)
      return End(LogText::kKindGone, Say(LogText::kClientGone, {host::SystemReason(ec)}));
    if (!ec && written == out_.size()) return Process();
    writing_ = true;
    Arm();
    asio::async_write(socket_, asio::buffer(out_.data() + (ec ? 0 : written),
                                            out_.size() - (ec ? 0 : written)),
                      [self = shared_from_this()](const asio::error_code& e, std::size_t) {
                        if (self->done_) return;
                        if (e)
                          return self->End(LogText::kKindGone,
                                           Say(LogText::kClientGone, {host::SystemReason(e)}));
                        self->writing_ = false;
                        self->Process();
                      });
  }

  ModbusServer& server_;
  asio::ip::tcp::socket socket_;
  std::string address_;  // the client's address alone, for the limit per address
  std::string name_;     // address:port, for the log
  bool may_write_;
  asio::steady_timer timer_;
  Clock::time_point deadline_;
  bool frame_due_ = false;  // the deadline is the frame limit's
  Clock::time_point heard_;
  std::optional<Clock::time_point> frame_started_;  // a request begun and its rest awaited
  bool served_ = false;
  bool writing_ = false;  // a reply is going out: nothing is read meanwhile
  std::array<std::uint8_t, 512> chunk_{};
  std::vector<std::uint8_t> pending_;  // at most a request's head start and one chunk
  std::vector<std::uint8_t> out_;
  bool done_ = false;
};

ModbusServer::ModbusServer(Site& site, std::function<void(const std::string&)> log)
    : site_(site),
      log_(std::move(log)),
      connection_log_(site.context().get_executor(), log_),
      frame_limit_(std::min<std::chrono::steady_clock::duration>(
          kFrameLimit, std::chrono::seconds(site.config().idle_seconds))),
      directory_(std::make_unique<Directory>(site)),
      handler_(std::make_unique<RequestHandler>(*directory_)),
      retry_(site.context()) {}

void ModbusServer::Reloaded() {
  directory_->Build();
  for (const auto& connection : connections_)
    connection->may_write(MayWrite(site_.config(), connection->address()));
}

ModbusServer::~ModbusServer() {
  Stop();
}

bool ModbusServer::Start() {
  const GatewayConfig& c = site_.config();
  const std::string where = c.listen_host + ":" + std::to_string(c.listen_port);
  asio::error_code ec;
  const asio::ip::address address = asio::ip::make_address(c.listen_host, ec);
  const asio::ip::tcp::endpoint at(address, static_cast<unsigned short>(c.listen_port));
  acceptor_.emplace(site_.context());
  if (!ec) acceptor_->open(at.protocol(), ec);
  if (!ec) acceptor_->set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_->bind(at, ec);
  if (!ec) acceptor_->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    log_(Error(Say(LogText::kModbusCannotListen, {where, host::SystemReason(ec)})));
    acceptor_.reset();
    return false;
  }
  const auto frame_ms = std::chrono::duration_cast<std::chrono::milliseconds>(frame_limit_);
  log_(Say(LogText::kModbusListening,
           {where, std::to_string(c.max_clients), std::to_string(c.max_clients_per_address),
            std::to_string(c.idle_seconds), std::to_string(frame_ms.count()),
            c.read_only ? Say(LogText::kModbusReadOnly) : std::string()}));
  Accept();
  return true;
}

void ModbusServer::Stop() {
  retry_.cancel();
  if (acceptor_) {
    asio::error_code ignored;
    acceptor_->close(ignored);
    acceptor_.reset();
    const std::size_t n = connections_.size();
    for (const auto& c : connections_) c->Close();
    connections_.clear();
    connection_log_.Flush();
    log_(Say(LogText::kModbusStopped, {std::to_string(n)}));
  }
}

void ModbusServer::Accept() {
  if (!acceptor_) return;
  acceptor_->async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
    if (!acceptor_ || ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors or the like: said once, tried again shortly, the loop not held.
      const std::string what = host::SystemReason(ec);
      if (what != last_accept_failure_)
        log_(Warning(Say(LogText::kModbusCannotAccept, {what})));
      last_accept_failure_ = what;
      retry_.expires_after(std::chrono::milliseconds(100));
      retry_.async_wait([this](const asio::error_code& e) {
        if (!e) Accept();
      });
      return;
    }
    last_accept_failure_.clear();
    Admit(std::move(socket));
    Accept();
  });
}

// A client past a limit is let in, and the one that has held its place to least use makes
// room, as many Modbus devices do: so that silent or trickling connections, however many,
// cannot lock the real clients out.
void ModbusServer::Admit(asio::ip::tcp::socket socket) {
  asio::error_code e;
  const auto peer = socket.remote_endpoint(e);
  const std::string address = e ? std::string("?") : peer.address().to_string();
  const std::string name = e ? std::string("?") : address + ":" + std::to_string(peer.port());
  const GatewayConfig& c = site_.config();
  std::size_t same = 0;
  for (const auto& connection : connections_) same += connection->address() == address ? 1u : 0u;
  if (same >= static_cast<std::size_t>(c.max_clients_per_address))
    MakeRoom(address, name, LogText::kKindRoomPerAddress,
             Say(LogText::kLimitPerAddress, {std::to_string(same), address}));
  else if (connections_.size() >= static_cast<std::size_t>(c.max_clients))
    MakeRoom("", name, LogText::kKindRoom,
             Say(LogText::kLimitOfClients, {std::to_string(connections_.size())}));
  socket.set_option(asio::ip::tcp::no_delay(true), e);
  const bool may_write = MayWrite(c, address);
  auto connection =
      std::make_shared<Connection>(*this, std::move(socket), address, name, may_write);
  connections_.insert(connection);
  connection_log_.Line(Say(LogText::kKindConnected),
                       Say(may_write ? LogText::kModbusClientConnected
                                     : LogText::kModbusClientConnectedNoWrite,
                           {name, std::to_string(connections_.size()),
                            std::to_string(c.max_clients)}));
  connection->Start();
}

// Among the clients (of one address, when it is given): those that never sent a whole request
// go first, and of them the one silent the longest.
void ModbusServer::MakeRoom(const std::string& address, const std::string& newcomer,
                            LogText kind, const std::string& limit) {
  std::shared_ptr<Connection> victim;
  for (const auto& c : connections_) {
    if (!address.empty() && c->address() != address) continue;
    if (!victim || std::pair(c->served(), c->heard()) < std::pair(victim->served(), victim->heard()))
      victim = c;
  }
  if (!victim) return;
  const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(
      Connection::Clock::now() - victim->heard());
  victim->End(kind, Say(victim->served() ? LogText::kClientMadeRoomSilent
                                          : LogText::kClientMadeRoomNoRequest,
                        {newcomer,
                         std::to_string(silent.count() / 1000) + "." +
                             std::to_string(silent.count() % 1000 / 100),
                         limit}));
}

void ModbusServer::Closed(Connection* connection, LogText kind, const std::string& why) {
  connection_log_.Line(Say(kind), Say(LogText::kModbusClientClosed, {connection->name(), why}));
  for (auto it = connections_.begin(); it != connections_.end(); ++it)
    if (it->get() == connection) {
      connections_.erase(it);
      break;
    }
}

}  // namespace toran::gateway::modbus
