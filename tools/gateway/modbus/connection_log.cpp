/*
 * Bounds what clients can make the server log: Line passes on the first lines of each kind in a
 * window and counts the rest, and Flush turns the counts into one summary line and ends the
 * window. Flush is reached from the timer, from the first line that comes after the window's time,
 * or from a direct call.
 */
#include "tools/gateway/modbus/connection_log.h"

#include "tools/gateway/log_texts.h"

namespace toran::gateway::modbus {

ConnectionLog::ConnectionLog(asio::any_io_executor executor,
                             std::function<void(const std::string&)> log)
    : log_(std::move(log)), end_(executor) {}

void ConnectionLog::Line(const std::string& kind, const std::string& text) {
  const Clock::time_point now = Clock::now();
  if (open_ && now - started_ >= kWindow) Flush();  // the window's timer may not have run yet
  if (!open_) {
    open_ = true;
    started_ = now;
  }
  Count& count = kinds_[kind];
  if (count.logged < kLinesPerKind) {
    ++count.logged;
    return log_(text);
  }
  ++count.left_out;
  // Only the first line left out arms the timer: a window that drops nothing sets no wait and is
  // closed by the next late Line.
  if (!waiting_) {
    waiting_ = true;
    end_.expires_at(started_ + kWindow);
    end_.async_wait([this](const asio::error_code& ec) {
      if (!ec) Flush();
    });
  }
}

void ConnectionLog::Flush() {
  end_.cancel();
  std::uint64_t total = 0;
  std::string each;
  for (const auto& [kind, count] : kinds_) {
    if (count.left_out == 0) continue;
    total += count.left_out;
    each += (each.empty() ? "" : ", ") +
            Say(LogText::kModbusLeftOutKind, {std::to_string(count.left_out), kind});
  }
  if (total > 0) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::min<Clock::duration>(Clock::now() - started_, kWindow));
    // Tenths are cut, not rounded: 3470 ms gives 3.4.
    log_(Say(LogText::kModbusLeftOut,
             {std::to_string(total),
              std::to_string(ms.count() / 1000) + "." + std::to_string(ms.count() % 1000 / 100),
              each, std::to_string(kLinesPerKind), std::to_string(kWindow.count())}));
  }
  open_ = waiting_ = false;
  kinds_.clear();
}

}  // namespace toran::gateway::modbus
