#pragma once
// The platform-neutral part of a host's exchange loop, as the dispatch program runs it: each
// object offered a send (ConvertToOut) while its line is free, the request handed to the
// object's line (a real line through Lines, or its built-in emulated cabinet), the reply handed
// to ConvertToIn exactly as it came, the counts of what crossed the line, and, when the host
// keeps one, the exchange log with the record changes of every call.
//
// The host program keeps the objects, the lines and its clock; it offers each object a send
// every tick, and a line's objects in their turns (LineTurns) also as soon as the line is free,
// and calls Take for each report its lines give. Everything runs on the host's one thread.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "host/line_turns.h"
#include "host/lines.h"
#include "host/plugin_table.h"
#include "host/simulated_object.h"

namespace toran::host {

// The thread's last error around ConvertToOut, as the system keeps it (GetLastError, errno).
struct LastErrorAccess {
  std::function<void()> clear;
  // "" when there is none; else the code and the system's text for it.
  std::function<std::string()> text;
};

class ExchangeRound {
 public:
  // log takes one exchange-log line; an empty log keeps none (and builds no text for it).
  ExchangeRound(const PluginTable& plugin, std::function<std::string()> time_text,
                std::function<void(const std::string&)> log, LastErrorAccess last_error);

  // Offers the object a send. id: what the line's report names the object by (the host's index
  // of it; not -1, which names a line's event). line: the object's real line in lines, or -1
  // for its built-in emulated cabinet. An object under independent control, or whose line is
  // not free, is not offered (the plug-in is not called). Returns what the offer came to.
  OfferOutcome Offer(SimulatedObject& object, int id, Lines* lines, int line);
  // A finished exchange of the object reported by its line: the bytes go to ConvertToIn.
  void Take(SimulatedObject& object, const LineReport& report);

  // Logs "call result | changed ..." for what differs from the record as last logged; when
  // nothing does, only if always.
  void LogConclusion(SimulatedObject& object, const std::string& call, const std::string& result,
                     bool always);
  bool logging() const { return static_cast<bool>(log_); }

 private:
  void Log(const std::string& line) const;
  void TakeBuiltIn(SimulatedObject& object, std::span<const std::uint8_t> request);

  const PluginTable& plugin_;
  std::function<std::string()> time_text_;
  std::function<void(const std::string&)> log_;
  LastErrorAccess last_error_;
};

}  // namespace toran::host
