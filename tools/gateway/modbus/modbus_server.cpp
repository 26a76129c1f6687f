#include "tools/gateway/modbus/modbus_server.h"

#include <array>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <map>
#include <vector>

#include "host/system_reason.h"
#include "host_interface/date_time.h"
#include "platform/clock.h"
#include "tools/gateway/modbus/mbap_frame.h"

namespace toran::gateway::modbus {

// The units of the site's cabinets, filled from their snapshots when a request asks.
class ModbusServer::Directory final : public UnitDirectory {
 public:
  explicit Directory(Site& site) : site_(site) {
    for (const int number : site.Numbers())
      if (const int unit = site.SnapshotRef(number).unit; unit != 0) numbers_[unit] = number;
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
                                : site_.Command(it->second, command);
  }

 private:
  Site& site_;
  std::map<int, int> numbers_;  // unit -> object number
};

class ModbusServer::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(ModbusServer& server, asio::ip::tcp::socket socket, std::string name, bool may_write)
      : server_(server),
        socket_(std::move(socket)),
        name_(std::move(name)),
        may_write_(may_write),
        idle_(socket_.get_executor()) {}

  const std::string& name() const { return name_; }

  void Start() {
    asio::error_code ignored;
    socket_.non_blocking(true, ignored);  // write_some below never waits
    Touch();
    Process();
  }

  void Close() {
    done_ = true;
    asio::error_code ignored;
    idle_.cancel();
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

 private:
  // The idle limit runs from the last bytes received: a client that neither sends nor reads
  // its replies is closed when it runs out.
  void Touch() {
    idle_.expires_after(std::chrono::seconds(server_.site_.config().idle_seconds));
    idle_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
      if (ec || self->done_) return;
      self->End("idle for " + std::to_string(self->server_.site_.config().idle_seconds) +
                " s: closed");
    });
  }

  void End(const std::string& why) {
    if (done_) return;
    Close();
    server_.Closed(this, why);
  }

  void Read() {
    socket_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](
                                                      const asio::error_code& ec, std::size_t n) {
      if (self->done_) return;
      if (ec) {
        return self->End(ec == asio::error::eof ? "disconnected"
                                                : "gone: " + host::SystemReason(ec));
      }
      self->pending_.insert(self->pending_.end(), self->chunk_.begin(),
                            self->chunk_.begin() + static_cast<std::ptrdiff_t>(n));
      self->Touch();
      self->Process();
    });
  }

  // Answers the whole requests received, one at a time; reads on when none is left.
  void Process() {
    const FrameCheck check = CheckFrame(pending_);
    if (check.status == FrameStatus::kNeedMore) return Read();
    if (check.status == FrameStatus::kGarbage)
      return End("sent bytes that are no Modbus TCP request (protocol " +
                 std::to_string(pending_[2] << 8 | pending_[3]) + ", length " +
                 std::to_string(pending_[4] << 8 | pending_[5]) + "): closed");
    const std::span<const std::uint8_t> request(pending_.data(), check.length);
    Answer answer = server_.handler_->Handle(request, may_write_);
    if (answer.write)
      server_.log_("client " + name_ + " unit " + std::to_string(request[6]) + ": write " +
                   answer.what);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(check.length));
    if (answer.reply.empty()) return Process();
    out_ = std::move(answer.reply);
    // The reply almost always fits the socket's buffer at once: written here, without a trip
    // through the loop; what does not fit goes out asynchronously, and the client's next
    // request waits for it.
    asio::error_code ec;
    const std::size_t written = socket_.write_some(asio::buffer(out_), ec);
    if (ec && ec != asio::error::would_block) return End("gone: " + host::SystemReason(ec));
    if (!ec && written == out_.size()) return Process();
    asio::async_write(socket_, asio::buffer(out_.data() + (ec ? 0 : written),
                                            out_.size() - (ec ? 0 : written)),
                      [self = shared_from_this()](const asio::error_code& e, std::size_t) {
                        if (self->done_) return;
                        if (e) return self->End("gone: " + host::SystemReason(e));
                        self->Process();
                      });
  }

  ModbusServer& server_;
  asio::ip::tcp::socket socket_;
  std::string name_;
  bool may_write_;
  asio::steady_timer idle_;
  std::array<std::uint8_t, 512> chunk_{};
  std::vector<std::uint8_t> pending_;  // at most a request's head start and one chunk
  std::vector<std::uint8_t> out_;
  bool done_ = false;
};

ModbusServer::ModbusServer(Site& site, std::function<void(const std::string&)> log)
    : site_(site),
      log_(std::move(log)),
      directory_(std::make_unique<Directory>(site)),
      handler_(std::make_unique<RequestHandler>(*directory_)),
      retry_(site.context()) {}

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
    log_("modbus: cannot listen at " + where + ": " + host::SystemReason(ec));
    acceptor_.reset();
    return false;
  }
  log_("modbus: listening at " + where + " (at most " + std::to_string(c.max_clients) +
       " clients, idle limit " + std::to_string(c.idle_seconds) + " s" +
       (c.read_only ? ", read-only" : "") + ")");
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
    log_("modbus: stopped, " + std::to_string(n) + " client(s) disconnected");
  }
}

void ModbusServer::Accept() {
  if (!acceptor_) return;
  acceptor_->async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
    if (!acceptor_ || ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors or the like: said once, tried again shortly, the loop not held.
      const std::string what = host::SystemReason(ec);
      if (what != last_accept_failure_) log_("modbus: cannot accept a client: " + what);
      last_accept_failure_ = what;
      retry_.expires_after(std::chrono::milliseconds(100));
      retry_.async_wait([this](const asio::error_code& e) {
        if (!e) Accept();
      });
      return;
    }
    last_accept_failure_.clear();
    asio::error_code e;
    const auto peer = socket.remote_endpoint(e);
    const std::string address = e ? std::string("?") : peer.address().to_string();
    const std::string name = e ? std::string("?") : address + ":" + std::to_string(peer.port());
    const GatewayConfig& c = site_.config();
    if (connections_.size() >= static_cast<std::size_t>(c.max_clients)) {
      socket.close(e);
      log_("client " + name + " refused: " + std::to_string(connections_.size()) +
           " clients already, the limit");
    } else {
      socket.set_option(asio::ip::tcp::no_delay(true), e);
      const bool may_write = MayWrite(c, address);
      auto connection =
          std::make_shared<Connection>(*this, std::move(socket), name, may_write);
      connections_.insert(connection);
      log_("client " + name + " connected (" + std::to_string(connections_.size()) + " of " +
           std::to_string(c.max_clients) + (may_write ? ")" : ", may not write)"));
      connection->Start();
    }
    Accept();
  });
}

void ModbusServer::Closed(Connection* connection, const std::string& why) {
  log_("client " + connection->name() + " " + why);
  for (auto it = connections_.begin(); it != connections_.end(); ++it)
    if (it->get() == connection) {
      connections_.erase(it);
      break;
    }
}

}  // namespace toran::gateway::modbus
