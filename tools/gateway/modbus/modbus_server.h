#pragma once
// The gateway's Modbus TCP server: any number of clients up to the configured limit, each on
// the site's own asio loop, never blocking it (reads and writes are asynchronous; a client's
// next request is read only when its reply has gone). A client is closed when it sends what is
// no Modbus TCP, when it stays silent for the idle limit (a half-open connection), or when it
// leaves its replies unread that long. One log line per event.
#include <asio/ip/tcp.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "tools/gateway/modbus/request_handler.h"
#include "tools/gateway/site.h"

namespace toran::gateway::modbus {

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

  class Connection;

 private:
  class Directory;
  void Accept();
  void Closed(Connection* connection, const std::string& why);

  Site& site_;
  std::function<void(const std::string&)> log_;
  std::unique_ptr<Directory> directory_;
  std::unique_ptr<RequestHandler> handler_;
  std::optional<asio::ip::tcp::acceptor> acceptor_;
  asio::steady_timer retry_;
  std::set<std::shared_ptr<Connection>> connections_;
  std::string last_accept_failure_;
};

}  // namespace toran::gateway::modbus
