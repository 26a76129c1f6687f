// The gateway's log lines: the priority a line carries, where it goes under the journal and on
// a terminal, and which stream is the journal's.
#include "tools/gateway/event_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tools/gateway/log_texts.h"

namespace {

using toran::gateway::EventLog;
using toran::gateway::Priority;

// A prefix is only "<" one digit 0..7 ">"; anything else is text of an info line.
TEST(EventLog, PriorityOfALine) {
  struct Row {
    const char* name;
    const char* line;
    Priority priority;
    const char* text;
  } rows[] = {
      {"none", "line opened", Priority::kInfo, "line opened"},
      {"warning", "<4>line lost", Priority::kWarning, "line lost"},
      {"error", "<3>cannot listen", Priority::kError, "cannot listen"},
      {"empty text", "<5>", Priority::kNotice, ""},
      {"not a digit", "<x>text", Priority::kInfo, "<x>text"},
      {"past 7", "<8>text", Priority::kInfo, "<8>text"},
      {"two digits", "<12>text", Priority::kInfo, "<12>text"},
      {"too short", "<4", Priority::kInfo, "<4"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto [priority, text] = toran::gateway::SplitPriority(row.line);
    EXPECT_EQ(priority, row.priority);
    EXPECT_EQ(text, row.text);
  }
  EXPECT_EQ(toran::gateway::Warning("x"), "<4>x");
}

std::string Written(bool journal, const std::string& event) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
  EventLog log(out.get(), journal, [] { return std::string("12:00:00.000"); });
  log.Write(event);
  std::rewind(out.get());
  std::string text(256, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), out.get()));
  return text;
}

// Under the journal every line of an event has the event's priority and no time of its own; on
// a terminal every line has the time and no prefix.
TEST(EventLog, JournalAndTerminal) {
  EXPECT_EQ(Written(true, "<4>line lost\nsecond line\n"), "<4>line lost\n<4>second line\n");
  EXPECT_EQ(Written(true, "client connected"), "<6>client connected\n");
  EXPECT_EQ(Written(false, "<4>line lost\nsecond line"),
            "12:00:00.000  line lost\n12:00:00.000  second line\n");
}

// Every log text has both languages with the same arguments; a Russian line keeps its priority.
TEST(EventLog, TextsInBothLanguages) {
  using namespace toran::gateway;
  for (const std::string& problem : toran::host::CatalogueProblems(kLogCatalogue))
    ADD_FAILURE() << problem;
  const std::string line = Warning(toran::host::SayIn(
      toran::host::Language::kRussian, kLogCatalogue, LogText::kModbusCannotAccept,
      {"Too many open files"}));
  EXPECT_EQ(Written(true, line), "<4>modbus: не удаётся принять клиента: Too many open files\n");
}

// JOURNAL_STREAM names the stream by its device and inode; a descriptor of another file, a
// variable that is not two numbers, or none, is no journal.
TEST(EventLog, WhichStreamIsTheJournal) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  const int fd = fileno(file.get());
  struct stat s {};
  ASSERT_EQ(fstat(fd, &s), 0);
  const std::string same = std::to_string(s.st_dev) + ":" + std::to_string(s.st_ino);
  const std::string other = std::to_string(s.st_dev) + ":" + std::to_string(s.st_ino + 1);
  EXPECT_TRUE(toran::gateway::IsJournalStream(fd, same.c_str()));
  EXPECT_FALSE(toran::gateway::IsJournalStream(fd, other.c_str()));
  EXPECT_FALSE(toran::gateway::IsJournalStream(fd, (same + "x").c_str()));
  EXPECT_FALSE(toran::gateway::IsJournalStream(fd, "journal"));
  EXPECT_FALSE(toran::gateway::IsJournalStream(fd, nullptr));
}

}  // namespace
