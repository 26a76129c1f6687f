/*
 * Keeps events in one SQLite table, from which closed ones are trimmed by age and by number. Open
 * prepares the database and hands out a journal that owns the connection; Add stores an event,
 * Acknowledge closes open ones and Find reads a selection back. Rows become events through Row,
 * which relies on the column order in kColumns. Add returns an error text, while Acknowledge and
 * Find return an empty list if their statement cannot be prepared.
 */
#include "tools/gateway/journal/event_journal.h"

#include <sqlite3.h>

#include <algorithm>

namespace toran::gateway::journal {

namespace {

constexpr int kTrimEvery = 256;
constexpr std::int64_t kDayMs = 86400000;

// A prepared statement, finalized when it goes.
class Statement {
 public:
  // A failed prepare leaves a null statement, which callers test through operator bool before
  // binding. Finalizing null does nothing.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  void Bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  void Bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since the string may be a temporary that is
    // gone before the statement runs, as the kind's name in Add is.
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void BindNull(int i) { sqlite3_bind_null(stmt_, i); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::string Text(sqlite3_stmt* s, int column) {
  // The text is fetched before its byte count, so that the count refers to the UTF-8 form. Using
  // the count keeps embedded zero bytes; SQL NULL becomes an empty string.
  const auto* text = sqlite3_column_text(s, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
              : std::string();
}

// Row reads these by position, so a change of order here needs the same change there.
constexpr const char* kColumns =
    "id, at_ms, cabinet, kind, detail, who, open, acknowledged_ms, acknowledged_by";

Event Row(sqlite3_stmt* s) {
  Event e;
  e.id = sqlite3_column_int64(s, 0);
  e.at_ms = sqlite3_column_int64(s, 1);
  e.cabinet = sqlite3_column_int(s, 2);
  e.kind = EventOfName(Text(s, 3)).value_or(EventKind::kLinkLost);
  e.detail = Text(s, 4);
  e.who = Text(s, 5);
  e.open = sqlite3_column_int(s, 6) != 0;
  // NULL means not acknowledged; reading it as an integer would give 0, a valid time.
  if (sqlite3_column_type(s, 7) != SQLITE_NULL) e.acknowledged_ms = sqlite3_column_int64(s, 7);
  e.acknowledged_by = Text(s, 8);
  return e;
}

}  // namespace

std::unique_ptr<EventJournal> EventJournal::Open(const std::string& path, JournalBounds bounds,
                                                 std::string* error) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                     SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    *error = path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // A failed open can still leave a handle that must be closed, after its error message has been
    // read. Closing null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // From here the journal owns the connection, so the return on a failed setup closes it too.
  std::unique_ptr<EventJournal> journal(new EventJournal(db, bounds));
  std::string why;
  if (!journal->Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                        "PRAGMA busy_timeout=2000;", &why) ||
      !journal->Execute(
          "CREATE TABLE IF NOT EXISTS events ("
          " id INTEGER PRIMARY KEY AUTOINCREMENT, at_ms INTEGER NOT NULL,"
          " cabinet INTEGER NOT NULL, kind TEXT NOT NULL, detail TEXT NOT NULL,"
          " who TEXT NOT NULL, open INTEGER NOT NULL,"
          " acknowledged_ms INTEGER, acknowledged_by TEXT NOT NULL DEFAULT '');"
          "CREATE INDEX IF NOT EXISTS events_at ON events(at_ms);"
          "CREATE INDEX IF NOT EXISTS events_cabinet ON events(cabinet, at_ms);",
          &why)) {
    *error = path + ": " + why;
    return nullptr;
  }
  return journal;
}

EventJournal::EventJournal(sqlite3* db, JournalBounds bounds) : db_(db), bounds_(bounds) {}

EventJournal::~EventJournal() { sqlite3_close(db_); }

// The message is allocated by SQLite and freed here after it is copied; freeing null does nothing.
// A null error pointer drops the text.
bool EventJournal::Execute(const char* sql, std::string* error) const {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK && error) *error = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return rc == SQLITE_OK;
}

// Returns an empty string on success, else SQLite's message. The event's id is set only once the
// row is in.
std::string EventJournal::Add(Event& event) {
  Statement s(db_,
              "INSERT INTO events (at_ms, cabinet, kind, detail, who, open) "
              "VALUES (?, ?, ?, ?, ?, ?)");
  if (!s) return sqlite3_errmsg(db_);
  s.Bind(1, event.at_ms);
  s.Bind(2, event.cabinet);
  s.Bind(3, std::string(EventName(event.kind)));
  s.Bind(4, event.detail);
  s.Bind(5, event.who);
  s.Bind(6, event.open ? 1 : 0);
  if (sqlite3_step(s.get()) != SQLITE_DONE) return sqlite3_errmsg(db_);
  event.id = sqlite3_last_insert_rowid(db_);
  // Trimming waits for 256 inserts, to spare each insert two deletes, so the table can exceed its
  // bounds in between. The new event's time serves as the present.
  if (++added_since_trim_ >= kTrimEvery) Trim(event.at_ms);
  return {};
}

// Closes one event, or all open ones of the cabinet when no id is given, and returns them as they
// stand after the update. Since open = 1 is required, acknowledging again returns nothing and
// keeps the first name and time. An id belonging to another cabinet matches nothing.
std::vector<Event> EventJournal::Acknowledge(int cabinet, std::optional<std::int64_t> id,
                                             const std::string& who, std::int64_t at_ms) {
  std::string sql = std::string("UPDATE events SET open = 0, acknowledged_ms = ?, acknowledged_by = ? "
                    "WHERE open = 1 AND cabinet = ?") + (id ? " AND id = ?" : "") +
                    " RETURNING " + kColumns;
  Statement s(db_, sql.c_str());
  std::vector<Event> closed;
  if (!s) return closed;
  s.Bind(1, at_ms);
  s.Bind(2, who);
  s.Bind(3, cabinet);
  if (id) s.Bind(4, *id);
  while (sqlite3_step(s.get()) == SQLITE_ROW) closed.push_back(Row(s.get()));
  // SQLite does not promise an order for RETURNING rows.
  std::sort(closed.begin(), closed.end(), [](const Event& a, const Event& b) { return a.id < b.id; });
  return closed;
}

// Both time limits are inclusive, and an empty cabinet list means every cabinet. Results come in
// id order, so the limit keeps the lowest ids.
std::vector<Event> EventJournal::Find(const EventQuery& q) const {
  std::string sql = std::string("SELECT ") + kColumns +
                    " FROM events WHERE at_ms >= ? AND at_ms <= ?" +
                    (q.open_only ? " AND open = 1" : "");
  if (!q.cabinets.empty()) {
    sql += " AND cabinet IN (";
    // Only placeholders go into the SQL text; the numbers are bound below. Three cabinets give "?,
    // ?, ?".
    for (std::size_t i = 0; i < q.cabinets.size(); ++i) sql += i ? ", ?" : "?";
    sql += ")";
  }
  sql += " ORDER BY id LIMIT ?";
  Statement s(db_, sql.c_str());
  std::vector<Event> out;
  if (!s) return out;
  // Bound in the order the placeholders appear: with two cabinets, the times are 1 and 2, the
  // cabinets 3 and 4, the limit 5.
  int i = 1;
  s.Bind(i++, q.from_ms);
  s.Bind(i++, q.to_ms);
  for (const int c : q.cabinets) s.Bind(i++, c);
  s.Bind(i, static_cast<std::int64_t>(q.limit));
  while (sqlite3_step(s.get()) == SQLITE_ROW) out.push_back(Row(s.get()));
  return out;
}

// Open events survive both deletes, however old or many they are.
void EventJournal::Trim(std::int64_t now_ms) {
  added_since_trim_ = 0;
  Statement old(db_, "DELETE FROM events WHERE open = 0 AND at_ms < ?");
  if (old) {
    // With 90 days, closed events more than 7776000000 ms older than now_ms go.
    old.Bind(1, now_ms - bounds_.max_age_days * kDayMs);
    sqlite3_step(old.get());
  }
  // The oldest closed events beyond the count go first.
  Statement many(db_,
                 "DELETE FROM events WHERE id IN (SELECT id FROM events WHERE open = 0 "
                 "ORDER BY id LIMIT max(0, (SELECT count(*) FROM events) - ?))");
  if (many) {
    // The count includes open events, but closed ones alone are deleted: 1005 events against a
    // bound of 1000 remove the 5 closed ones with the lowest ids. The max(0, ...) matters because
    // SQLite takes a negative LIMIT as no limit, which would delete every closed event while the
    // table is under its bound.
    many.Bind(1, bounds_.max_events);
    sqlite3_step(many.get());
  }
}

// Counts open and closed events together; a failed query gives 0, just as an empty table does.
std::int64_t EventJournal::Count() const {
  Statement s(db_, "SELECT count(*) FROM events");
  return s && sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
}

}  // namespace toran::gateway::journal
