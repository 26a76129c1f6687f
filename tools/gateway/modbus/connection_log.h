#pragma once
// The Modbus server's lines about its clients (connected, closed and why, each write) at a
// bounded rate, so that clients connecting and closing, or writing, in a loop can neither fill
// the log nor keep the loop busy writing it. Each line has its kind ("connected", "disconnected", ...): in a window of kWindow
// from the first line, at most kLinesPerKind lines of each kind are logged, so that a flood of
// one kind never hides a line of another; the rest are counted, and one line at the window's
// end says how many of each kind were left out. The next line after that opens a new window.
#include <asio/any_io_executor.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace toran::gateway::modbus {

class ConnectionLog {
 public:
  static constexpr int kLinesPerKind = 20;
  static constexpr std::chrono::seconds kWindow{10};

  ConnectionLog(asio::any_io_executor executor, std::function<void(const std::string&)> log);

  // kind: a few words that name the event, the same for every line of its kind.
  void Line(const std::string& kind, const std::string& text);
  // Says now what the current window left out, if anything (before the server stops).
  void Flush();

 private:
  using Clock = std::chrono::steady_clock;
  struct Count {
    int logged = 0;
    std::uint64_t left_out = 0;
  };

  std::function<void(const std::string&)> log_;
  asio::steady_timer end_;
  bool open_ = false;  // a window is running
  bool waiting_ = false;  // its end is awaited to say what it left out
  Clock::time_point started_;
  std::map<std::string, Count> kinds_;
};

}  // namespace toran::gateway::modbus
