/*
 * Turns the gateway's events into finished log lines. Write splits the priority prefix off an
 * event, then heads each of its lines with that prefix for the journal or with the time of day
 * elsewhere; IsJournalStream tells which of the two applies to a descriptor.
 */
#include "tools/gateway/event_log.h"

#include <sys/stat.h>

#include <cinttypes>
#include <cstdint>

namespace toran::gateway {

std::string WithPriority(Priority priority, std::string_view text) {
  std::string line = "<" + std::to_string(static_cast<int>(priority)) + ">";
  line.append(text);
  return line;
}

std::pair<Priority, std::string_view> SplitPriority(std::string_view line) {
  // Digits 0 to 2 pass too, though the enum has no names for them. The returned text is a view
  // into line.
  if (line.size() >= 3 && line[0] == '<' && line[1] >= '0' && line[1] <= '7' && line[2] == '>')
    return {static_cast<Priority>(line[1] - '0'), line.substr(3)};
  return {Priority::kInfo, line};
}

bool IsJournalStream(int fd, const char* journal_stream) {
  if (journal_stream == nullptr) return false;
  std::uintmax_t device = 0, inode = 0;
  char end = 0;
  // The %c catches trailing characters: "8:123" reads two fields, "8:123x" three and is refused.
  if (std::sscanf(journal_stream, "%" SCNuMAX ":%" SCNuMAX "%c", &device, &inode, &end) != 2)
    return false;
  struct stat s {};
  return fstat(fd, &s) == 0 && static_cast<std::uintmax_t>(s.st_dev) == device &&
         static_cast<std::uintmax_t>(s.st_ino) == inode;
}

EventLog::EventLog(std::FILE* out, bool journal, std::function<std::string()> time_text)
    : out_(out), journal_(journal), time_text_(std::move(time_text)) {}

void EventLog::Write(std::string_view line) {
  auto [priority, text] = SplitPriority(line);
  // Otherwise a final line break would log an extra empty line.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  // Made once, so the lines of one event share one time.
  const std::string head = journal_ ? WithPriority(priority, "") : time_text_() + "  ";
  std::string out;
  std::size_t from = 0;
  // The journal reads a record per line: each line of the event gets the event's prefix.
  do {
    const std::size_t end = text.find('\n', from);
    const std::string_view part =
        text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
    out.append(head).append(part).push_back('\n');
    // After the last part this passes text.size() and ends the loop; an empty event still writes
    // one line.
    from = end == std::string_view::npos ? text.size() + 1 : end + 1;
  } while (from <= text.size());
  std::fputs(out.c_str(), out_);
  std::fflush(out_);
}

}  // namespace toran::gateway
