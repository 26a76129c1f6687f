// The event journal: the events read from a cabinet's changes, kept, found, acknowledged and
// bounded.
#include "tools/gateway/journal/event_journal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tools/gateway/journal/event_detector.h"

namespace {

using namespace toran::gateway::journal;

// Flattens events to "name detail", or the name alone when there is no detail, so one comparison
// covers kind, detail and order. Cabinet, time and open state are not in the text and need their
// own checks.
std::vector<std::string> Kinds(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const Event& e : events) out.push_back(std::string(EventName(e.kind)) + (e.detail.empty() ? "" : " " + e.detail));
  return out;
}

// Each change a dispatcher cares about is one event; a first reply raises what stands.
TEST(EventDetector, TellsEachChangeOnce) {
  // Most states below are a copy of this one, or of the faulty one, with a single fact altered, so
  // the events a row expects can be traced to that fact.
  CabinetFacts up;
  up.online = true;
  up.mode = 1;
  up.mode_text = "coordinated";
  CabinetFacts faulty = up;
  faulty.fault = true;
  faulty.fault_text = "Авария 5";
  CabinetFacts other_fault = faulty;
  other_fault.fault_text = "Авария 7";
  CabinetFacts door = up;
  door.door_open = true;
  CabinetFacts output = up;
  // Outputs are indexed from 0 here but told from 1, so index 1 appears as "output_differs 2".
  output.output_differs[1] = true;
  CabinetFacts mode = up;
  mode.mode = 2;
  mode.mode_text = "dispatcher";
  CabinetFacts down = up;
  down.online = false;
  // Untouched facts must be told apart from an offline cabinet: moving to a first reply gives no
  // link_back, and moving to offline still gives link_lost.
  CabinetFacts never;  // before the first reply
  CabinetFacts never_down = never;
  never_down.online = false;
  // The fault text changes in the same step as the link. Only link_lost may come out; a cleared
  // "Авария 5" and a raised "Нет связи!" would report the lost link as a change of faults.
  CabinetFacts down_no_link = down;
  down_no_link.fault = true;
  down_no_link.fault_text = "Нет связи!";
  // The first reply also brings a mode, but its row expects no mode_changed: with no earlier mode
  // known there is nothing to have changed from.
  CabinetFacts first = faulty;
  first.door_open = true;
  const struct {
    const char* name;
    CabinetFacts before, after;
    std::vector<std::string> expected;
  } rows[] = {
      {"nothing changed", up, up, {}},
      {"a fault", up, faulty, {"fault_raised Авария 5"}},
      {"the fault cleared", faulty, up, {"fault_cleared Авария 5"}},
      {"another fault", faulty, other_fault, {"fault_cleared Авария 5", "fault_raised Авария 7"}},
      {"the door", up, door, {"door_opened"}},
      {"the door shut", door, up, {"door_closed"}},
      {"an output", up, output, {"output_differs 2"}},
      {"the output back", output, up, {"output_agrees 2"}},
      {"a mode", up, mode, {"mode_changed dispatcher"}},
      {"the link lost", up, down, {"link_lost"}},
      {"the link back", down, up, {"link_back"}},
      {"a first reply", never, first, {"fault_raised Авария 5", "door_opened"}},
      {"no reply at all", never, never_down, {"link_lost"}},
      {"the link lost with the no-link fault", faulty, down_no_link, {"link_lost"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Event> events = DetectEvents(7, row.before, row.after);
    EXPECT_EQ(Kinds(events), row.expected);
    for (const Event& e : events) {
      EXPECT_EQ(e.cabinet, 7);
      // The detector sets the open flag by the kind alone. Make() below uses the same rule, so
      // hand-made events behave like detected ones.
      EXPECT_EQ(e.open, NeedsAcknowledgement(e.kind));
    }
  }
}

// Each Open() gives a new journal on the same file, which lets a test close it and read it back.
// The path is the same for all tests of one process, so TearDown must remove the file or the next
// test would find the earlier events.
class EventJournalTest : public ::testing::Test {
 protected:
  std::unique_ptr<EventJournal> Open(JournalBounds bounds = {}) {
    std::string error;
    auto journal = EventJournal::Open(path_, bounds, &error);
    EXPECT_TRUE(journal) << error;
    return journal;
  }
  static Event Make(int cabinet, EventKind kind, std::int64_t at_ms) {
    Event e;
    e.cabinet = cabinet;
    e.kind = kind;
    e.at_ms = at_ms;
    e.open = NeedsAcknowledgement(kind);
    return e;
  }
  void TearDown() override {
    // SQLite may leave -wal and -shm files beside the database, and a stale one must not meet a
    // new file of the same name. Removing a file that is not there is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
  }
  // The process id keeps test processes that run at the same time off each other's file.
  std::string path_ = (std::filesystem::temp_directory_path() /
                       ("journal_" + std::to_string(::getpid()) + ".sqlite"))
                          .string();
};

// A fault that stands before and after a lost link is not told again; one that changed is.
TEST(EventDetector, AFaultAcrossALostLinkIsToldOnlyWhenItChanged) {
  CabinetFacts up;
  up.mode = 1;
  up.fault = true;
  up.fault_text = "Авария 5";
  CabinetFacts down = up;
  down.online = false;
  down.fault_text = "Нет связи!";
  // The remembered state takes the link from the new facts but the fault from the last reply.
  // Comparing the next reply with it, and not with "Нет связи!", keeps an unchanged fault silent
  // when the link returns.
  const CabinetFacts kept = Remembered(up, down);
  EXPECT_FALSE(kept.online);
  EXPECT_EQ(kept.fault_text, "Авария 5");
  EXPECT_EQ(Kinds(DetectEvents(1, kept, up)), (std::vector<std::string>{"link_back"}));
  CabinetFacts other = up;
  other.fault_text = "Авария 7";
  EXPECT_EQ(Kinds(DetectEvents(1, kept, other)),
            (std::vector<std::string>{"link_back", "fault_cleared Авария 5", "fault_raised Авария 7"}));
}

// Kept events come back by time and cabinet, also after the gateway starts again; an
// acknowledgement closes the open ones, says who, and is told once.
TEST_F(EventJournalTest, KeepsFindsAndAcknowledges) {
  {
    // The inner block destroys this journal before the file is opened again, so what is found
    // below was read from disk.
    auto journal = Open();
    for (Event e : {Make(1, EventKind::kFaultRaised, 1000), Make(2, EventKind::kDoorOpened, 2000),
                    Make(1, EventKind::kModeChanged, 3000), Make(1, EventKind::kLinkLost, 4000)})
      ASSERT_EQ(journal->Add(e), "");
  }
  auto journal = Open();
  // The range picks the events at 2000 and 3000 and, with no cabinet named, takes them from both
  // cabinets.
  EXPECT_EQ(Kinds(journal->Find({.from_ms = 1500, .to_ms = 3500})),
            (std::vector<std::string>{"door_opened", "mode_changed"}));
  // Cabinet 1 has three events, but its mode change was never open, so two are left.
  EXPECT_EQ(Kinds(journal->Find({.cabinets = {1}, .open_only = true})),
            (std::vector<std::string>{"fault_raised", "link_lost"}));
  // Events come back oldest first, so the front one is the fault at 1000.
  const std::int64_t fault_id = journal->Find({.cabinets = {1}}).front().id;
  const std::vector<Event> closed = journal->Acknowledge(1, fault_id, "operator 5", 5000);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].acknowledged_by, "operator 5");
  EXPECT_EQ(closed[0].acknowledged_ms, 5000);
  EXPECT_TRUE(journal->Acknowledge(1, fault_id, "operator 6", 6000).empty());
  // Without an id every open event of the cabinet is acknowledged. The fault is closed already, so
  // only the lost link is returned.
  EXPECT_EQ(Kinds(journal->Acknowledge(1, std::nullopt, "operator 5", 7000)),
            (std::vector<std::string>{"link_lost"}));
  EXPECT_TRUE(journal->Acknowledge(2, fault_id, "x", 8000).empty());  // another cabinet's id
  EXPECT_EQ(journal->Find({.open_only = true}).size(), 1u);         // cabinet 2's door
}

// Over a long run the journal holds no more than its bounds (and the few added since it last
// trimmed), keeps the newest, and never drops an event that waits for an acknowledgement.
TEST_F(EventJournalTest, KeepsItsBoundsAndEveryOpenEvent) {
  auto journal = Open({.max_age_days = 1, .max_events = 1000});
  // Stamped 0, this is the oldest event of all and the first to go if trimming looked at age or
  // count alone.
  Event alarm = Make(9, EventKind::kDoorOpened, 0);
  ASSERT_EQ(journal->Add(alarm), "");
  constexpr std::int64_t kMinute = 60000;
  for (int i = 1; i <= 100000; ++i) {
    // Events are 600 ms apart, so 100000 of them span 60000000 ms, under 17 hours. That is less
    // than the one-day limit, so in this loop only the count can force a trim. Cabinet 9 gets mode
    // changes too, but these are not open and do not disturb the check below.
    Event e = Make(i % 50, EventKind::kModeChanged, i * kMinute / 100);
    ASSERT_EQ(journal->Add(e), "");
  }
  EXPECT_LE(journal->Count(), 1000 + 256);
  EXPECT_EQ(journal->Find({.cabinets = {9}, .open_only = true}).size(), 1u);
  EXPECT_EQ(journal->Find({.from_ms = 100000 * kMinute / 100}).size(), 1u);  // the newest kept
  // The time is passed in, so the age limit is tested without waiting: every mode change is now
  // more than a day old.
  journal->Trim(100000 * kMinute / 100 + 2 * 86400000);                     // two days later
  EXPECT_EQ(journal->Count(), 1);                                            // the open door only
}

// Two different failures: a folder that does not exist, where the message must name the path, and
// a readable file with other contents.
TEST(EventJournalOpen, SaysWhyAFileCannotBeAJournal) {
  std::string error;
  EXPECT_FALSE(EventJournal::Open("/nonexistent/folder/journal.sqlite", {}, &error));
  EXPECT_NE(error.find("/nonexistent/folder/journal.sqlite"), std::string::npos) << error;
  const std::string not_db = std::filesystem::temp_directory_path() / "not_a_journal.txt";
  { std::FILE* f = std::fopen(not_db.c_str(), "w"); std::fputs("hello, this is no database at all, really", f); std::fclose(f); }
  // SQLite does not look at a file's contents when it opens it, only at the first access. Open()
  // therefore has to touch the database before it reports success, or this file would pass.
  EXPECT_FALSE(EventJournal::Open(not_db, {}, &error));
  EXPECT_NE(error.find("not a database"), std::string::npos) << error;
  std::filesystem::remove(not_db);
}

}  // namespace
