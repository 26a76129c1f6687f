#pragma once
// The gateway's Modbus TCP server: any number of clients up to the configured limits, each on
// the site's own asio loop, never blocking it (reads and writes are asynchronous; a client's
// next request is read only when its reply has gone). A client is closed when it sends what is
// no Modbus TCP, when a request it has begun is not whole within the frame limit (kFrameLimit,
// or the idle limit when that is shorter), when it stays silent for the idle limit (a
// half-open connection), or when it leaves its replies unread that long. A client past
// max_clients, or past max_clients_per_address from its address, is let in and the client
// silent the longest (of that address), one that never sent a whole request first, is closed
// to make room. One log line per event, at a bounded rate (connection_log.h).
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "tools/gateway/log_texts.h"
#include "tools/gateway/modbus/connection_log.h"
#include "tools/gateway/modbus/request_handler.h"
#include "tools/gateway/site.h"

namespace toran::gateway::modbus {

// A Modbus TCP request is at most 260 bytes: on any network that carries it at all it is whole
// well within this of its first byte.
inline constexpr std::chrono::milliseconds kFrameLimit{2000};

class ModbusServer {
 public:
  ModbusServer(Site& site, std::function<void(const std::string&)> log);
  ~ModbusServer();
  ModbusServer(const ModbusServer&) = delete;
  ModbusServer& operator=(const ModbusServer&) = delete;

  // Listens at the configured address; false (and the reason logged) when it cannot.
  bool Start();
  // Stops listening and disconnects every client.
  void Stop();

  std::size_t clients() const { return connections_.size(); }
  // The site was read again (Site::Apply): the unit directory built again and each client's
  // right to write judged again. The clients stay connected; the limits are read as they
  // stand at each use; the listening address stays.
  void Reloaded();

  class Connection;

 private:
  class Directory;
  void Accept();
  void Admit(asio::ip::tcp::socket socket);
  // Closes one client to admit the newcomer (of the address, when one is given).
  void MakeRoom(const std::string& address, const std::string& newcomer, LogText kind,
                const std::string& limit);
  void Closed(Connection* connection, LogText kind, const std::string& why);

  Site& site_;
  std::function<void(const std::string&)> log_;
  ConnectionLog connection_log_;
  std::chrono::steady_clock::duration frame_limit_;
  std::unique_ptr<Directory> directory_;
  std::unique_ptr<RequestHandler> handler_;
  std::optional<asio::ip::tcp::acceptor> acceptor_;
  asio::steady_timer retry_;
  std::set<std::shared_ptr<Connection>> connections_;
  std::string last_accept_failure_;
};

}  // namespace toran::gateway::modbus
