// The host simulator's real lines: objects whose cabinet hangs on a serial port or a TCP line
// send their requests there and get back exactly the bytes the line delivered, handed to
// ConvertToIn as soon as the line reports them (a message to the map window), not at the next
// tick. Every line of the log is written and stamped on this one thread, so the log is in the
// order of its stamps.
#include <algorithm>
#include <chrono>
#include <string>

#include "host/exchange_log.h"
#include "tools/host_simulator/simulator.h"

namespace toran::tools {

void Simulator::StartLines() {
  line_of_.assign(objects_.size(), -1);
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    const LineConfig& link = objects_[i]->config().link;
    if (link.kind == LineKind::kEmulator) continue;
    if (!lines_) {
      lines_ = std::make_unique<Lines>();
      lines_->OnReports([this] {
        if (const HWND window = report_window_.load()) PostMessageW(window, kWmLineReports, 0, 0);
      });
    }
    line_of_[i] = static_cast<int>(lines_->Add(link));
  }
  if (lines_) lines_->Start();
}

bool Simulator::LineBusy(std::size_t index) const {
  return OnRealLine(index) && lines_->Busy(static_cast<std::size_t>(line_of_[index]));
}

bool Simulator::LineFree(std::size_t index) const {
  return !OnRealLine(index) ||
         lines_->Free(static_cast<std::size_t>(line_of_[index]),
                      std::chrono::milliseconds(objects_[index]->config().timing.gap_limit_ms));
}

void Simulator::SetReportWindow(HWND window) {
  report_window_.store(window);
}

void Simulator::SendOnLine(std::size_t index, std::span<const std::uint8_t> request) {
  lines_->Send(static_cast<std::size_t>(line_of_[index]), static_cast<int>(index), request,
               objects_[index]->config().timing);
}

// What the lines reported since the last look, in the order it happened: their events, and
// each finished exchange, whose bytes go to ConvertToIn as they came.
void Simulator::TakeLineReports() {
  if (!lines_) return;
  NoteWindowWrites();  // so that nothing a window wrote is taken for ConvertToIn's doing
  for (const LineReport& r : lines_->Take()) {
    if (r.object < 0 || static_cast<std::size_t>(r.object) >= objects_.size()) {
      Log(TimeText() + "  line " + r.line + "  event | " + r.event);
      continue;
    }
    SimulatedObject& object = *objects_[static_cast<std::size_t>(r.object)];
    LineCounts& counts = object.counts();
    const std::string why =
        r.end == ExchangeEnd::kComplete ? "" : "; " + std::string(ExchangeEndText(r.end));
    if (r.reply.empty()) {
      ++counts.unanswered;
      const std::string silence =
          r.end == ExchangeEnd::kTimeout
              ? "silence: no reply within " +
                    std::to_string(object.config().timing.reply_timeout_ms) + " ms"
              : "silence: " + std::string(ExchangeEndText(r.end));
      Log(LogLine(TimeText(), object.label(), "<- nothing", {}, "", silence + " on " + r.line));
      continue;
    }
    if (plugin_.exports().ConvertToIn == nullptr) {
      Log(LogLine(TimeText(), object.label(), "<- reply  ", r.reply, DescribeReply(r.reply),
                  "not handed over: the DLL has no ConvertToIn" + why));
      continue;
    }
    const std::uint8_t result = plugin_.exports().ConvertToIn(object.record(), r.reply.data(),
                                                     static_cast<std::int32_t>(r.reply.size()));
    ++(result != 0 ? counts.taken : counts.refused);
    Log(LogLine(TimeText(), object.label(), "<- reply  ", r.reply, DescribeReply(r.reply),
                (result != 0 ? "taken by ConvertToIn" : "refused by ConvertToIn") + why));
    LogConclusion(object, "ConvertToIn", std::to_string(result), true);
  }
}

void Simulator::FinishLines() {
  if (!lines_) return;
  int longest = 0;
  for (const auto& o : objects_) longest = std::max(longest, o->config().timing.reply_timeout_ms);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(longest + 500);
  for (;;) {
    TakeLineReports();
    bool busy = false;
    for (std::size_t i = 0; i < objects_.size(); ++i) busy = busy || LineBusy(i);
    if (!busy || std::chrono::steady_clock::now() >= until) return;
    lines_->Wait(std::chrono::milliseconds(20));
  }
}

}  // namespace toran::tools
