/*
 * Turns hex text into frame bytes, and frame bytes into a listing of their fields. ReadHex joins
 * the words, cuts the bytes out of a pasted log line and returns either bytes or an error, with
 * the kind the line named; DecodeFrame takes bytes and a kind and picks the request listing, the
 * reply listing or the reasons for refusal. RepliesInLog passes single log lines through ReadHex.
 * The two Describe functions index the bytes without checking their number, so they may run only
 * after exchange::ParseRequest or exchange::ReadReplyFrame has given the matching frame.
 */
#include "host/frame_decode.h"

#include <cctype>
#include <cstdio>

#include "cabinet/cabinet_model.h"
#include "exchange/device_year_moment.h"
#include "exchange/reply.h"
#include "exchange/request_frame.h"
#include "host/exchange_log.h"
#include "host/host_texts.h"

namespace toran::host {
namespace {

std::string Hex2(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", v & 0xFF);
  return text;
}

// gone is the number of seconds since the device year began, and only 0 to kYearSeconds - 1 is a
// moment in it; anything above is told in words and does not reach MomentText. The cast to 32 bits
// comes after that test, so it cuts nothing off.
std::string Clock(std::uint64_t gone, std::uint8_t year_offset) {
  const std::string year = std::to_string(2000 + year_offset);
  if (gone >= exchange::kYearSeconds) return "beyond the end of the device year " + year;
  return exchange::MomentText(static_cast<std::uint32_t>(gone)) + " of the device year " + year;
}

// The low four bits are the mode and the top three the outputs, output 1 highest: 0x93 reads as
// mode 3, output 1 on, outputs 2 and 3 off, bit 4 set.
std::string ModeOutputs(std::uint8_t v) {
  return Hex2(v) + ": mode " + std::to_string(v & 0x0F) + ", output 1 " +
         ((v & 0x80) != 0 ? "on" : "off") + ", output 2 " + ((v & 0x40) != 0 ? "on" : "off") +
         ", output 3 " + ((v & 0x20) != 0 ? "on" : "off") + ((v & 0x10) != 0 ? ", bit 4 set" : "");
}

void Field(std::string& out, const char* where, const char* name, const std::string& value) {
  char head[64];
  std::snprintf(head, sizeof head, "  %-9s %-14s ", where, name);
  out += head + value + "\n";
}

// The address varies in length, so each later offset is l plus a constant: with a two-character
// address the number is at 4-5, SecondsLeft at 8-11 and the closing byte at 14, 15 bytes in all.
std::string DescribeRequestFields(std::span<const std::uint8_t> b, const exchange::Request& r) {
  std::string out = "request, " + std::to_string(b.size()) + " bytes: " + HexBytes(b) + "\n";
  const std::size_t l = r.address.size();
  const auto at = [&](std::size_t first, std::size_t last) {
    return first == last ? std::to_string(first)
                         : std::to_string(first) + "-" + std::to_string(last);
  };
  Field(out, "0", "FrameLength", std::to_string(b[0]) + " bytes follow");
  Field(out, "1", "AddressLength", std::to_string(l));
  Field(out, l == 0 ? "-" : at(2, l + 1).c_str(), "address",
        "\"" + r.address + "\"" + (l == 0 ? "" : " (" + HexBytes(b.subspan(2, l)) + ")"));
  Field(out, at(l + 2, l + 3).c_str(), "number",
        std::to_string(static_cast<std::int16_t>(r.number)));
  Field(out, at(l + 4, l + 4).c_str(), "(filler)", Hex2(b[l + 4]));
  Field(out, at(l + 5, l + 5).c_str(), "Marker", Hex2(b[l + 5]));
  // The request counts the seconds left after the current one: 31622399 at the year's start.
  const std::uint64_t gone = r.seconds_left <= exchange::kYearSeconds - 1
                                 ? exchange::kYearSeconds - 1 - r.seconds_left
                                 : exchange::kYearSeconds;
  // A count above kYearSeconds - 1 has been mapped to kYearSeconds rather than subtracted, which
  // would wrap below zero; Clock then says it is beyond the year.
  Field(out, at(l + 6, l + 9).c_str(), "SecondsLeft",
        std::to_string(r.seconds_left) + ": " + Clock(gone, r.year_offset));
  Field(out, at(l + 10, l + 10).c_str(), "YearOffset",
        std::to_string(r.year_offset) + ": " + std::to_string(2000 + r.year_offset));
  Field(out, at(l + 11, l + 11).c_str(), "ModeOutputs", ModeOutputs(r.mode_outputs));
  Field(out, at(l + 12, l + 12).c_str(), "(closing)", Hex2(b[l + 12]));
  return out;
}

std::string DescribeReplyFields(std::span<const std::uint8_t> b, const exchange::ReplyFrame& f) {
  std::string out = "reply, " + std::to_string(b.size()) + " bytes: " + HexBytes(b) + "\n";
  Field(out, "0-4", "(not read)", HexBytes(b.subspan(0, 5)));
  Field(out, "5", "Marker", Hex2(b[5]));
  // The reply's count is one higher than the request's for the same moment: kYearSeconds itself is
  // the year's start, gone 0. A larger count wraps in 32 bits to a value above kYearSeconds, so
  // Clock reports it as beyond the year, as it does a count of 0.
  const std::uint64_t gone = static_cast<std::uint32_t>(exchange::kYearSeconds - f.seconds_left);
  Field(out, "6-9", "SecondsLeft",
        std::to_string(f.seconds_left) + ": " + Clock(gone, f.year_offset));
  Field(out, "10", "YearOffset",
        std::to_string(f.year_offset) + ": " + std::to_string(2000 + f.year_offset));
  Field(out, "11", "ModeOutputs", ModeOutputs(f.mode_outputs));
  Field(out, "12-13", "FaultCode", std::to_string(f.fault_code));
  std::string signals;
  for (int bit = 0; bit < 12; ++bit) {
    // Signals 0 to 7 go on the line of byte 14 and 8 to 11 on that of byte 15, so the collected
    // text is written out and emptied before signal 8 is added.
    if (bit == 8) {
      Field(out, "14", "ChecksAB", Hex2(b[14]) + ":" + signals);
      signals.clear();
    }
    signals.append(" ")
        .append(cabinet::CheckName(bit))
        .append((f.checks >> bit & 1) != 0 ? " 1" : " 0");
  }
  Field(out, "15", "ChecksC", Hex2(b[15]) + ":" + signals);
  Field(out, "16-17", "(not read)", HexBytes(b.subspan(16, 2)));
  Field(out, "18", "TamperFlags",
        Hex2(f.tamper_flags) + ": contact signal " + ((f.tamper_flags & 1) != 0 ? "set" : "clear"));
  Field(
      out, "19", "RepollFlag",
      Hex2(f.repoll_flag) + (f.repoll_flag != 0 ? ": the next request is due at once" : ": none"));
  if (b.size() > exchange::kReplyFrameBytes)
    Field(out, "20-", "(not read)", HexBytes(b.subspan(exchange::kReplyFrameBytes)));
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

HexInput ReadHex(const std::vector<std::string>& words) {
  HexInput in;
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  // A line of the exchange log: "time  object  <- reply  20 bytes: 13 00 ... | fields | ...".
  if (const auto bytes_at = text.find(" bytes: "); bytes_at != std::string::npos) {
    const std::string head = text.substr(0, bytes_at);
    if (head.find("-> request") != std::string::npos) in.said = FrameKind::kRequest;
    if (head.find("<- reply") != std::string::npos) in.said = FrameKind::kReply;
    text = text.substr(bytes_at + 8);
    // When no " |" follows the bytes, find gives npos and substr keeps the whole rest.
    text = text.substr(0, text.find(" |"));
  }
  std::string token;
  // Reads the token as bytes; the reason when it is not hex bytes.
  const auto flush = [&]() -> std::string {
    const std::string was = token;
    std::string t = token;
    token.clear();
    if (t.empty()) return std::string();
    // The prefix is dropped only when something follows it: "0x0E02" gives 0E and 02, while a bare
    // "0x" keeps its x and is refused as not hex.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t = t.substr(2);
    for (const char c : t)
      if (HexDigit(c) < 0) return Say(HostText::kHexNotHex, {was});
    // One digit alone is one byte ("0x5", "5"); a run of digits is read two by two, and an odd
    // run would shift every byte after a guessed digit: it is refused.
    if (t.size() == 1) t = "0" + t;
    if (t.size() % 2 != 0) return Say(HostText::kHexOddDigits, {was, std::to_string(t.size())});
    for (std::size_t i = 0; i < t.size(); i += 2)
      in.bytes.push_back(static_cast<std::uint8_t>(HexDigit(t[i]) * 16 + HexDigit(t[i + 1])));
    return std::string();
  };
  // Bytes may be separated by blanks, commas, semicolons, colons or dashes (13-00-05).
  for (const char c : text + " ") {
    // The blank added to the text ends the last token too. Separators in a row make empty tokens,
    // which flush passes over.
    if (c == ' ' || c == ',' || c == '\t' || c == ';' || c == ':' || c == '-') {
      if (const std::string error = flush(); !error.empty()) {
        in.error = error;
        in.bytes.clear();
        return in;
      }
    } else {
      token += c;
    }
  }
  if (in.bytes.empty()) in.error = Say(HostText::kHexNoBytes);
  return in;
}

std::vector<std::vector<std::uint8_t>> RepliesInLog(std::string_view log, int number) {
  // The blanks on both sides keep the number whole: "  #7 " is not found in "  #70 ".
  const std::string who = "  #" + std::to_string(number) + " ";
  std::vector<std::vector<std::uint8_t>> replies;
  std::size_t from = 0;
  while (from < log.size()) {
    const std::size_t end = std::min(log.find('\n', from), log.size());
    const std::string line(log.substr(from, end - from));
    from = end + 1;
    const std::size_t at = line.find(who);
    if (at == std::string::npos || line.find("  <- reply", at) == std::string::npos) continue;
    const HexInput in = ReadHex({line});
    // A reply line whose bytes cannot be read is left out, so the result can be shorter than the
    // number of reply lines.
    if (in.error.empty()) replies.push_back(in.bytes);
  }
  return replies;
}

std::string WhyNotAReply(std::span<const std::uint8_t> b) {
  switch (exchange::ReadReplyFrame(b).verdict) {
    case exchange::ReplyVerdict::Taken:
    case exchange::ReplyVerdict::IndependentMode:  // a verdict on the object, not the bytes
      return {};
    case exchange::ReplyVerdict::NoBytes:
      return "no bytes";
    case exchange::ReplyVerdict::TooShort:
      return "too short: " + std::to_string(b.size()) + " bytes, a reply has " +
             std::to_string(exchange::kReplyFrameBytes);
    case exchange::ReplyVerdict::NoMarker:
      return "no marker " + Hex2(exchange::kClockBlockMarker) + " at byte 5: it holds " +
             Hex2(b[5]);
  }
  return {};
}

// With the kind unknown the request is tried first, so bytes that pass both parsers are described
// as a request. A known kind shuts out the other listing and the other reason: bytes said to be a
// reply that fail get only the "not a reply" line.
std::string DecodeFrame(std::span<const std::uint8_t> b, FrameKind said) {
  const exchange::ParsedRequest parsed = exchange::ParseRequest(b);
  if (said != FrameKind::kReply && parsed.request) return DescribeRequestFields(b, *parsed.request);
  const exchange::ReplyReading reply = exchange::ReadReplyFrame(b);
  if (said != FrameKind::kRequest && reply.frame) return DescribeReplyFields(b, *reply.frame);
  std::string out = std::to_string(b.size()) + " bytes: " + HexBytes(b) + "\n";
  if (said != FrameKind::kReply)
    out += "  not a request: " + std::string(RequestFaultText(parsed.fault)) + "\n";
  if (said != FrameKind::kRequest) out += "  not a reply: " + WhyNotAReply(b) + "\n";
  return out;
}

}  // namespace toran::host
