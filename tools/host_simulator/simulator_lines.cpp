// The host simulator's real lines: objects whose cabinet hangs on a serial port or a TCP line
// send their requests there and get back exactly the bytes the line delivered, handed to
// ConvertToIn as soon as the line reports them (a message to the map window), not at the next
// tick, and the line's next object offered a send as soon as the line is free. Every line of
// the log is written and stamped on this one thread, so the log is in the order of its stamps.
#include <algorithm>
#include <chrono>
#include <string>

#include "host/exchange_log.h"
#include "platform/clock.h"
#include "tools/host_simulator/simulator.h"

namespace toran::host_simulator {

using namespace toran::host;
using namespace toran::exchange;

void Simulator::StartLines() {
  line_of_.assign(objects_.size(), -1);
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    const LineConfig& link = objects_[i]->config().link;
    if (link.kind == LineKind::kEmulator) continue;
    if (!lines_) {
      lines_ = std::make_unique<toran::host::Lines>();
      lines_->OnReports([this] {
        if (const HWND window = report_window_.load()) PostMessageW(window, kWmLineReports, 0, 0);
      });
    }
    line_of_[i] = static_cast<int>(lines_->Add(link));
    turns_.Add(static_cast<std::size_t>(line_of_[i]), static_cast<int>(i));
  }
  if (lines_) lines_->Start();
}

bool Simulator::LineBusy(std::size_t index) const {
  return OnRealLine(index) && lines_->Busy(static_cast<std::size_t>(line_of_[index]));
}

void Simulator::SetReportWindow(HWND window) {
  report_window_.store(window);
}

// What the lines reported since the last look, in the order it happened: their events, and
// each finished exchange, whose bytes go to ConvertToIn as they came.
void Simulator::TakeLineReports() {
  if (!lines_) return;
  NoteWindowWrites();  // so that nothing a window wrote is taken for ConvertToIn's doing
  for (const LineReport& r : lines_->Take()) {
    if (r.object < 0 || static_cast<std::size_t>(r.object) >= objects_.size()) {
      Log(platform::LogTimeNow() + "  line " + r.line + "  event | " + r.event);
      continue;
    }
    round_.Take(*objects_[static_cast<std::size_t>(r.object)], r);
  }
}

void Simulator::OfferFreeLines() {
  if (!lines_ || finished_) return;
  NoteWindowWrites();
  for (const std::size_t line : lines_->TakeFree()) OfferLine(line);
}

void Simulator::OfferLine(std::size_t line) {
  const auto next = turns_.Offer(line, [this](int id) {
    const auto i = static_cast<std::size_t>(id);
    return round_.Offer(*objects_[i], id, lines_.get(), line_of_[i]);
  });
  if (next)
    lines_->WhenFree(line,
                     std::chrono::milliseconds(
                         objects_[static_cast<std::size_t>(*next)]->config().timing.gap_limit_ms));
}

void Simulator::FinishLines() {
  if (!lines_) return;
  finished_ = true;  // no request after this: each one sent has its outcome in the log
  int longest = 0;
  for (const auto& o : objects_) longest = std::max(longest, o->config().timing.reply_timeout_ms);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(longest + 500);
  for (;;) {
    TakeLineReports();
    lines_->TakeFree();
    bool busy = false;
    for (std::size_t i = 0; i < objects_.size(); ++i) busy = busy || LineBusy(i);
    if (!busy || std::chrono::steady_clock::now() >= until) return;
    lines_->Wait(std::chrono::milliseconds(20));
  }
}

}  // namespace toran::host_simulator
