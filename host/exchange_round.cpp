/*
 * Carries an object's request and reply through one exchange: ConvertToOut builds a frame from the
 * record, the frame goes to a real line or to the built-in cabinet, and the answer goes back into
 * the same record through ConvertToIn. On a real line the two halves are separate: Offer sends and
 * returns, and the host calls Take when the line reports the end. The built-in cabinet answers
 * within Offer itself. The counts are kept with or without a log.
 */
#include "host/exchange_round.h"

#include <chrono>
#include <cstdio>

#include "cabinet/cabinet_model.h"
#include "device/catalogue.h"
#include "host/exchange_log.h"
#include "host/record_changes.h"

namespace toran::host {
namespace {

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

// The plug-in table is held by reference, so it must outlive this object.
ExchangeRound::ExchangeRound(const PluginTable& plugin, std::function<std::string()> time_text,
                             std::function<void(const std::string&)> log,
                             LastErrorAccess last_error)
    : plugin_(plugin),
      time_text_(std::move(time_text)),
      log_(std::move(log)),
      last_error_(std::move(last_error)) {}

void ExchangeRound::Log(const std::string& line) const {
  if (log_) log_(line);
}

void ExchangeRound::LogConclusion(SimulatedObject& object, const std::string& call,
                                  const std::string& result, bool always) {
  // An object made without its changes logged is not in the log.
  RecordSnapshot* logged = object.logged();
  if (!log_ || logged == nullptr) return;
  // The comparison is with the stored snapshot, not with the record just before the call, so a
  // change made between two calls appears in the next conclusion.
  const RecordSnapshot now = TakeSnapshot(*object.record());
  const std::string changes = DescribeChanges(*logged, now);
  *logged = now;
  if (changes.empty() && !always) return;
  Log(time_text_() + "  " + object.label() + "  " + call + " " + result + " | " +
      (changes.empty() ? "nothing changed" : "changed " + changes));
}

OfferOutcome ExchangeRound::Offer(SimulatedObject& object, int id, Lines* lines, int line) {
  TObjectRec* record = object.record();
  if (plugin_.ConvertToOut == nullptr) return OfferOutcome::kNothing;
  // under independent control the host leaves it be
  if (record->ExchangeEnabled == 0) return OfferOutcome::kNothing;
  // One request at a time on a line, after its silence of the gap limit: the plug-in is not
  // offered until the line is free.
  if (line >= 0 &&
      (lines == nullptr ||
       !lines->Free(static_cast<std::size_t>(line),
                    std::chrono::milliseconds(object.config().timing.gap_limit_ms))))
    return OfferOutcome::kLineNotFree;
  std::uint8_t buffer[256];  // ConvertToOut writes the frame's bytes; nothing reads the rest
  // The frame is read from buffer afterwards, not through out, so the plug-in must fill the bytes
  // it is pointed at and not move the pointer.
  std::uint8_t* out = buffer;
  std::int32_t length = 0;
  // Cleared first, so that an error left by earlier work is not charged to this call. The text is
  // fetched right after the call, before building the log line can disturb it.
  if (last_error_.clear) last_error_.clear();
  const std::int32_t result = plugin_.ConvertToOut(record, &out, &length);
  if (log_) {
    // A call that sends nothing and changes nothing is the usual answer of most ticks: only
    // the others are logged, and a call that leaves a last error every time it occurs.
    const std::string error = last_error_.text ? last_error_.text() : std::string();
    std::string said = std::to_string(result);
    if (!error.empty()) said += " | " + error;
    LogConclusion(object, "ConvertToOut", said, result != 0 || !error.empty());
  }
  // Only -1 means that a frame was made; any other result sends nothing. The conclusion is logged
  // before this return, so record changes made by a call that sends nothing still show.
  if (result != -1) return OfferOutcome::kNothing;
  LineCounts& counts = object.counts();
  ++counts.requests;
  // Lengths 1 to 256 pass; 0, negative values and 257 are logged and dropped. This keeps the span
  // below within buffer.
  if (length < 1 || length > static_cast<std::int32_t>(sizeof buffer)) {
    if (log_)
      Log(LogLine(time_text_(), object.label(), "-> request", {}, "",
                  "length " + std::to_string(length) + ": not sent"));
    return OfferOutcome::kNothing;
  }
  const std::span<const std::uint8_t> request(buffer, static_cast<std::size_t>(length));
  if (log_) {
    // What the request did to the count of unanswered requests and the no-link fault.
    const TParamRec& failures = Param(*record, device::piLinkFailures);
    std::string count =
        "unanswered " + Number(failures.Value) + " of limit " + Number(failures.Setting);
    // Both conditions are needed: with piFault at 1, a count of 3 against a limit of 3 gets the
    // remark, while 2 against 3 does not.
    if (Param(*record, device::piFault).Value == 1.0 && failures.Value >= failures.Setting)
      count += ": no-link fault";
    Log(LogLine(time_text_(), object.label(), "-> request", request, DescribeRequest(request),
                count));
  }
  if (line >= 0) {
    // lines cannot be null here, since the check for a free line has turned that case away. The
    // request lies in this call's stack buffer, so the span must not be used after Offer returns;
    // the outcome arrives later through Take.
    lines->Send(static_cast<std::size_t>(line), id, request, object.config().timing);
    return OfferOutcome::kSent;
  }
  TakeBuiltIn(object, request);
  return OfferOutcome::kSent;
}

// Each request adds to exactly one of taken, refused and unanswered, except when a reply comes and
// the plug-in has no ConvertToIn: then none of them changes.
void ExchangeRound::TakeBuiltIn(SimulatedObject& object, std::span<const std::uint8_t> request) {
  LineCounts& counts = object.counts();
  const std::string& who = object.label();
  const cabinet::Answer answer = object.cabinet().Take(request);
  const auto nothing = [&](const std::string& why) {
    ++counts.unanswered;
    if (log_) Log(LogLine(time_text_(), who, "<- nothing", {}, "", why));
  };
  switch (answer.kind) {
    case cabinet::AnswerKind::kReplied: {
      const std::span<const std::uint8_t> reply(answer.reply);
      if (plugin_.ConvertToIn == nullptr) {
        if (log_)
          Log(LogLine(time_text_(), who, "<- reply  ", reply, DescribeReply(reply),
                      "not handed over: the plug-in has no ConvertToIn"));
        return;
      }
      const std::uint8_t result =
          plugin_.ConvertToIn(object.record(), reply.data(), static_cast<std::int32_t>(reply.size()));
      const bool taken = result != 0;
      // The conditional picks the counter itself, not a copy, so the increment reaches the
      // object's counts.
      ++(taken ? counts.taken : counts.refused);
      if (log_) {
        std::string verdict = taken ? "taken by ConvertToIn" : "refused by ConvertToIn";
        if (answer.late) verdict += " (a late reply: the answer to the request before)";
        Log(LogLine(time_text_(), who, "<- reply  ", reply, DescribeReply(reply), verdict));
        // Logged even when nothing changed, unlike most ConvertToOut calls, so that each reply
        // handed over shows its effect on the record.
        LogConclusion(object, "ConvertToIn", std::to_string(result), true);
      }
      return;
    }
    // This request counts as unanswered at once. A late reply that does turn up is handled above
    // as kReplied with late set, and counts for the exchange in which it arrives.
    case cabinet::AnswerKind::kLate:
      return nothing("the cabinet's reply is late: it comes after the next request");
    case cabinet::AnswerKind::kSilent:
      return nothing("the cabinet is silent (link lost)");
    case cabinet::AnswerKind::kNotForMe:
      return nothing("the cabinet's address is \"" + object.cabinet().address() +
                     "\": not for it");
    case cabinet::AnswerKind::kRefused:
      return nothing("the cabinet refused the request: " +
                     std::string(RequestFaultText(answer.fault)));
  }
}

void ExchangeRound::Take(SimulatedObject& object, const LineReport& r) {
  LineCounts& counts = object.counts();
  // Stays empty for a complete exchange; otherwise it adds to the verdict how the exchange ended.
  const std::string why =
      r.end == ExchangeEnd::kComplete ? "" : "; " + std::string(ExchangeEndText(r.end));
  // The bytes decide, not the way the exchange ended: a reply that ended in a timeout but brought
  // some bytes still goes to ConvertToIn, which accepts or refuses it.
  if (r.reply.empty()) {
    ++counts.unanswered;
    if (!log_) return;
    // Only a timeout quotes the configured limit; other ends are given by their own text.
    const std::string silence =
        r.end == ExchangeEnd::kTimeout
            ? "silence: no reply within " +
                  std::to_string(object.config().timing.reply_timeout_ms) + " ms"
            : "silence: " + std::string(ExchangeEndText(r.end));
    Log(LogLine(time_text_(), object.label(), "<- nothing", {}, "", silence + " on " + r.line));
    return;
  }
  if (plugin_.ConvertToIn == nullptr) {
    if (log_)
      Log(LogLine(time_text_(), object.label(), "<- reply  ", r.reply, DescribeReply(r.reply),
                  "not handed over: the plug-in has no ConvertToIn" + why));
    return;
  }
  const std::uint8_t result = plugin_.ConvertToIn(object.record(), r.reply.data(),
                                                  static_cast<std::int32_t>(r.reply.size()));
  // Any nonzero result counts as taken.
  ++(result != 0 ? counts.taken : counts.refused);
  if (!log_) return;
  Log(LogLine(time_text_(), object.label(), "<- reply  ", r.reply, DescribeReply(r.reply),
              (result != 0 ? "taken by ConvertToIn" : "refused by ConvertToIn") + why));
  LogConclusion(object, "ConvertToIn", std::to_string(result), true);
}

}  // namespace toran::host
