#pragma once
// The gateway's event journal: every event kept in an SQLite file in the gateway's state
// folder, bounded by age and by count (the open events, which wait for an acknowledgement, are
// never dropped by the bounds), and read back by time and cabinet. One thread uses it: the
// gateway's loop.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/gateway/journal/event.h"

struct sqlite3;

namespace toran::gateway::journal {

struct JournalBounds {
  std::int64_t max_age_days = 90;
  std::int64_t max_events = 1000000;
};

struct EventQuery {
  std::int64_t from_ms = 0, to_ms = INT64_MAX;  // at_ms in [from, to]
  std::vector<int> cabinets;                      // empty: every cabinet
  bool open_only = false;
  std::size_t limit = 1000;
};

class EventJournal {
 public:
  // Opens (or makes) the journal file; ":memory:" for one that lives in memory only.
  // Nothing, with the reason in *error, when the file cannot be opened as a journal.
  static std::unique_ptr<EventJournal> Open(const std::string& path, JournalBounds bounds,
                                            std::string* error);
  ~EventJournal();
  EventJournal(const EventJournal&) = delete;
  EventJournal& operator=(const EventJournal&) = delete;

  // Keeps the event and gives it its id; empty, or the reason it could not be kept.
  std::string Add(Event& event);
  // Acknowledges the cabinet's open event `id` (every open one of the cabinet when nothing),
  // by `who` at `at_ms`: the events closed.
  std::vector<Event> Acknowledge(int cabinet, std::optional<std::int64_t> id,
                                 const std::string& who, std::int64_t at_ms);
  std::vector<Event> Find(const EventQuery& query) const;
  // Drops what the bounds no longer hold, as of now_ms; Add does so every few hundred events.
  void Trim(std::int64_t now_ms);
  std::int64_t Count() const;

 private:
  EventJournal(sqlite3* db, JournalBounds bounds);
  bool Execute(const char* sql, std::string* error = nullptr) const;
  sqlite3* db_;
  JournalBounds bounds_;
  int added_since_trim_ = 0;
};

}  // namespace toran::gateway::journal
