#pragma once
// The gateway's log: one line per event on standard output, each with its priority. Under the
// journal (standard output is the stream that JOURNAL_STREAM names, "DEVICE:INODE"), a line
// begins with the prefix "<3>" ... "<7>" that journald takes as its priority and carries no
// time, since the journal keeps its own; on a terminal or in a file it begins with the local
// time of day, "HH:MM:SS.mmm  ", and the prefix is left out.
//
// The parts of the gateway log through a callback that takes text: a line of another priority
// than info carries its prefix from the start (Warning("line lost")), as sd-daemon(3) has
// programs write them, and the log takes it off or keeps it.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace toran::gateway {

enum class Priority { kError = 3, kWarning = 4, kNotice = 5, kInfo = 6, kDebug = 7 };

// The text as a line of that priority.
std::string WithPriority(Priority priority, std::string_view text);
inline std::string Error(std::string_view text) { return WithPriority(Priority::kError, text); }
inline std::string Warning(std::string_view text) {
  return WithPriority(Priority::kWarning, text);
}
inline std::string Notice(std::string_view text) { return WithPriority(Priority::kNotice, text); }

// A line's priority and its text without the prefix; info for a line without one.
std::pair<Priority, std::string_view> SplitPriority(std::string_view line);

// Whether the descriptor is the journal's stream that journal_stream ("DEVICE:INODE", the
// variable's value; null: none) names.
bool IsJournalStream(int fd, const char* journal_stream);

class EventLog {
 public:
  // out: where the lines go; journal: whether it is the journal's stream; time_text: the time of
  // day of a line on a terminal.
  EventLog(std::FILE* out, bool journal, std::function<std::string()> time_text);

  // One event: each line of a text with line breaks on its own, with the event's priority.
  void Write(std::string_view line);

  bool journal() const { return journal_; }

 private:
  std::FILE* out_;
  bool journal_;
  std::function<std::string()> time_text_;
};

}  // namespace toran::gateway
