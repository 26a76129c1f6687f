// The schedule tool: moments of the device year, the text form, and the binary file. A wrong
// day count, record number or entry packing would make a cabinet switch at the wrong moment.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "exchange/schedule_reader.h"
#include "device/catalogue.h"
#include "tests/common/exchange_fakes.h"
#include "tests/common/host_object.h"
#include "exchange/device_year_moment.h"
#include "exchange/schedule_file.h"
#include "host/text_file_check.h"
#include "tools/schedule/schedule_text.h"
#include "tools/schedule/sun/sun_rules.h"

namespace {

using namespace toran::host;
using namespace toran::exchange;
using namespace std::chrono;

// Checks both directions with one table: the text must parse to the seconds, and the seconds must
// print back as the same text. The day count has 29 February in it whatever the year, so 15 June
// is 31 + 29 + 31 + 30 + 31 + 14 = 166 whole days after 1 January.
TEST(DeviceYearMoment, ReadsAndWritesMomentsOfThe366DayYear) {
  struct Row {
    const char* name;
    const char* text;
    std::uint32_t seconds;
  } rows[] = {
      {"first second", "01.01 00:00:00", 0},
      {"29 February exists", "29.02 00:00:00", 59u * 86400},
      {"1 March is day 61", "01.03 00:00:00", 60u * 86400},
      {"15 June noon", "15.06 12:00:00", 166u * 86400 + 12 * 3600},
      {"last even second", "31.12 23:59:58", kYearSeconds - 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // ParseMoment returns an optional, so a refused text compares unequal to any number of seconds
    // and the row fails with the parser's own message.
    std::string error;
    EXPECT_EQ(ParseMoment(row.text, &error), row.seconds) << error;
    EXPECT_EQ(MomentText(row.seconds), row.text);
  }
  // The seconds may be left out and then count as 00, and a caller that wants no message may pass
  // a null error pointer.
  EXPECT_EQ(ParseMoment("15.06 12:00", nullptr), 166u * 86400 + 12 * 3600);
}

// A refused text gives both an empty optional and a message.
TEST(DeviceYearMoment, RefusesTextsThatAreNoMoment) {
  // The rows cover each part out of its range, missing leading zeros, a missing time, a wrong
  // separator and letters for digits. 00:00:01 is a real time of day but is refused too: the file
  // counts starts in units of 2 seconds, so an odd second has no number there.
  const char* bad[] = {"30.02 00:00:00", "32.01 00:00:00", "01.13 00:00:00", "01.01 24:00:00",
                       "01.01 00:60:00", "01.01 00:00:01", "1.1 0:0:0",      "01.01",
                       "01-01 00:00:00", "aa.01 00:00:00"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(ParseMoment(text, &error).has_value());
    EXPECT_FALSE(error.empty());
  }
}

// Must stay byte for byte what FormatScheduleText writes, with its two header lines and the two
// spaces before the states, because the round trip compares whole strings. Other tests below rely
// on its moments and states as well, so a changed entry here means changed expectations there.
constexpr const char* kCanonical =
    "# Year schedule: moments of the device year (a 29 February in every year), local\n"
    "# standard time, and the states of outputs 1 2 3 from that moment on.\n"
    "before 1 1 1\n"
    "01.01 07:30:00  0 0 0\n"
    "29.02 18:00:00  1 1 0\n"
    "15.06 12:00:00  1 0 1\n"
    "31.12 23:59:58  1 1 0\n";

// Goes round twice: text to schedule to text, then through the compiled bytes and back. The first
// comparison shows that the parser and the formatter agree before the file format comes into play,
// so a failure tells which half broke.
TEST(ScheduleText, RoundTripsTextToFileToText) {
  const toran::schedule::ParsedSchedule parsed = toran::schedule::ParseScheduleText(kCanonical);
  ASSERT_TRUE(parsed.schedule.has_value());
  ASSERT_EQ(parsed.schedule->entries.size(), 4u);
  EXPECT_EQ(toran::schedule::FormatScheduleText(*parsed.schedule), kCanonical);

  const std::vector<std::uint8_t> file = CompileSchedule(*parsed.schedule);
  const ReadSchedule read = ReadScheduleFile(file);
  ASSERT_TRUE(read.error.empty()) << read.error;
  // Notes report oddities in a file that can still be read; a file from CompileSchedule must give
  // none.
  EXPECT_TRUE(read.notes.empty());
  EXPECT_EQ(read.schedule, *parsed.schedule);
  EXPECT_EQ(toran::schedule::FormatScheduleText(read.schedule), kCanonical);
}

// Without a "before" line the outputs start all off. Entry starts are held in 2-second units,
// hence the halving: 20 June 06:00 is 171 days and 6 hours, 14796000 seconds, stored as 7398000.
TEST(ScheduleText, AcceptsCommentsBlankLinesAndShortMoments) {
  const toran::schedule::ParsedSchedule parsed = toran::schedule::ParseScheduleText(
      "\n# lights of the yard\n15.06 12:00  1 0 0   # noon\r\n\t\n20.06 06:00:00 0 0 1\n");
  ASSERT_TRUE(parsed.schedule.has_value());
  const YearSchedule expected{{false, false, false},
                              {{(166u * 86400 + 12 * 3600) / 2, {true, false, false}},
                               {(171u * 86400 + 6 * 3600) / 2, {false, false, true}}}};
  EXPECT_EQ(*parsed.schedule, expected);
}

TEST(ScheduleText, NamesTheLineOfEachMistake) {
  struct Row {
    const char* name;
    const char* text;
    int line;
  } rows[] = {
      {"bad date", "30.02 00:00:00 1 1 1\n", 1},
      {"odd second", "# x\n01.01 00:00:01 1 1 1\n", 2},
      {"two states only", "01.01 00:00:00 1 1\n", 1},
      {"state 2", "01.01 00:00:00 1 2 1\n", 1},
      {"out of order", "02.01 00:00:00 1 1 1\n01.01 00:00:00 0 0 0\n", 2},
      {"same moment twice", "02.01 00:00 1 1 1\n02.01 00:00:00 0 0 0\n", 2},
      {"second before", "before 0 0 0\nbefore 1 1 1\n", 2},
      {"malformed before", "before on\n", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const toran::schedule::ParsedSchedule parsed = toran::schedule::ParseScheduleText(row.text);
    EXPECT_FALSE(parsed.schedule.has_value());
    // Exactly one error a row: a bad line must not bring follow-on errors with it. For the rows
    // about order and repetition the later line is the one named, and 00:00 and 00:00:00 count as
    // the same moment, since starts must strictly increase.
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_EQ(parsed.errors[0].line, row.line);
  }
}

// Texts as Notepad saves them: UTF-8 with or without a byte-order mark is read (the mark is no
// part of the first line), anything else is told in one line instead of line by line.
TEST(ScheduleText, ReadsNotepadsUtf8AndTellsOtherFilesInOneLine) {
  // Puts a zero byte after each character, which is little-endian UTF-16 for ASCII input only.
  const auto utf16le = [](std::string_view ascii, bool mark) {
    std::string out = mark ? "\xFF\xFE" : "";
    // The braces matter: they make a string of the two characters, while parentheses would make a
    // string of c zero bytes.
    for (const char c : ascii) out += std::string{c, '\0'};
    return out;
  };
  const std::string compiled = [] {
    const std::vector<std::uint8_t> file =
        CompileSchedule(*toran::schedule::ParseScheduleText(kCanonical).schedule);
    // Built from the iterator pair so that the zero bytes stay in; a C string would end at the
    // first of them, in the table offset.
    return std::string(file.begin(), file.end());
  }();
  struct Row {
    const char* name;
    std::string bytes;
    const char* problem;  // "" when the text is read
    // 0 when there is no problem or when the problem concerns the file as a whole; otherwise the
    // 1-based line of the first bad byte.
    int line;
  } rows[] = {
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "before 1 1 1\n01.01 08:30 0 0 0\n", "", 0},
      {"UTF-8 Cyrillic comment", "# Парк\nbefore 1 1 1\n", "", 0},
      {"empty", "", "", 0},
      {"UTF-16 with its mark (Notepad's Unicode)", utf16le("before 1 1 1\r\n", true),
       "the file is UTF-16 text, not UTF-8 (save it as UTF-8)", 0},
      {"UTF-16 without a mark", utf16le("before 1 1 1\r\n", false),
       "the file is UTF-16 text, not UTF-8 (save it as UTF-8)", 0},
      {"UTF-16 big-endian", "\xFE\xFF" + std::string("\0b\0e", 4),
       "the file is UTF-16 text, not UTF-8 (save it as UTF-8)", 0},
      {"Windows-1251", "before 1 1 1\n# \xCF\xE0\xF0\xEA\n",
       "the file is not UTF-8 text (save it as UTF-8; the first byte that is not is on this "
       "line)",
       2},
      {"a schedule file given for its text", compiled,
       "a binary file, not a schedule text (it holds zero bytes)", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CheckedText checked = CheckUtf8Text(row.bytes, "a schedule text");
    EXPECT_EQ(checked.problem, row.problem);
    EXPECT_EQ(checked.line, row.line);
    if (checked.problem.empty()) {
      EXPECT_FALSE(checked.text.starts_with("\xEF\xBB\xBF"));
      EXPECT_TRUE(toran::schedule::ParseScheduleText(checked.text).errors.empty());
    }
  }
  // The sun's rules after the mark, as Notepad saves them.
  const CheckedText rules =
      CheckUtf8Text("\xEF\xBB\xBFplace 55.75 37.62\r\nutc_offset +3\r\n", "a rules text");
  EXPECT_TRUE(toran::schedule::sun::ParseSunRules(rules.text).errors.empty());
}

// A schedule that compiles but hardly says what its writer meant.
TEST(ScheduleText, WarnsOfAYearWithoutSwitching) {
  struct Row {
    const char* name;
    const char* text;
    std::vector<std::string> warnings;
  } rows[] = {
      {"empty text", "", {"no switching moment: every output stays off all year"}},
      {"only comments", "# to be written\n\n", {"no switching moment: every output stays off all year"}},
      {"only before", "before 1 0 1\n", {"no switching moment: outputs 1 2 3 stay 1 0 1 all year"}},
      {"never on", "01.03 18:00 0 0 0\n",
       {"no output is ever switched on: every output stays off all year"}},
      {"a real schedule", "01.03 18:00 1 0 0\n", {}},
      {"on from the start", "before 0 1 0\n01.03 18:00 0 0 0\n", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const toran::schedule::ParsedSchedule parsed = toran::schedule::ParseScheduleText(row.text);
    // Warnings do not refuse anything: each of these texts still gives a schedule, even the empty
    // one.
    ASSERT_TRUE(parsed.schedule.has_value());
    EXPECT_EQ(toran::schedule::ScheduleWarnings(*parsed.schedule), row.warnings);
  }
}

TEST(ScheduleText, MarksTheItemThatAppliesNow) {
  const YearSchedule schedule = *toran::schedule::ParseScheduleText(kCanonical).schedule;
  // In 2-second units, as FormatScheduleText and StatesInForce take the time: 14385600 seconds is
  // 7192800.
  const std::uint32_t june_noon = (166u * 86400 + 12 * 3600) / 2;
  EXPECT_NE(toran::schedule::FormatScheduleText(schedule, june_noon)
                .find("15.06 12:00:00  1 0 1   # applies now"),
            std::string::npos);
  // One unit earlier the entry of 29 February is still in force, so an entry applies from its own
  // start and not before.
  EXPECT_NE(toran::schedule::FormatScheduleText(schedule, june_noon - 1)
                .find("29.02 18:00:00  1 1 0   # applies now"),
            std::string::npos);
  // Unit 0 lies before the first entry at 07:30, so the "before" line carries the mark rather than
  // the last entry of the year before.
  EXPECT_NE(toran::schedule::FormatScheduleText(schedule, 0).find("before 1 1 1   # applies now"),
            std::string::npos);
  EXPECT_EQ(StatesInForce(schedule, 0), (OutputStates{true, true, true}));
  // The last unit of the year is itself the start of the entry at 23:59:58, which checks that a
  // start is included.
  EXPECT_EQ(StatesInForce(schedule, kYearUnits - 1), (OutputStates{true, true, false}));
}

// Pins the exact bytes. Records begin at byte 5 and take two bytes each here, so two of them put
// the table at 5 + 2 * 2 = 9. Record 0 holds the states before the first entry, and the entry at
// 20 reuses it because its states are equal: three entries need only two records.
TEST(ScheduleFile, LaysOutRecordsAndEntries) {
  const YearSchedule schedule{
      {false, false, false},
      {{10, {true, true, true}}, {20, {false, false, false}}, {30, {true, true, true}}}};
  const std::vector<std::uint8_t> file = CompileSchedule(schedule);
  // Numbers are little-endian. An entry is one 32-bit number with the start in its low 24 bits and
  // the record number in the top byte. A state byte has one base-5 digit for each output, output 1
  // lowest, so all on is 1 + 5 + 25 = 31.
  const std::vector<std::uint8_t> want = {
      0x09, 0x00, 0x00, 0x00,  // TableOffset 9
      0x00,                    // not read
      0x00, 0x00,              // record 0: all off, n = 0
      0x1F, 0x00,              // record 1: state 31, all on
      0x03, 0x00, 0x00, 0x00,  // EntryCount 3
      0x0A, 0x00, 0x00, 0x01,  // 10, record 1
      0x14, 0x00, 0x00, 0x00,  // 20, record 0
      0x1E, 0x00, 0x00, 0x01,  // 30, record 1
  };
  EXPECT_EQ(file, want);
}

TEST(ScheduleFile, ReadsFilesOfOtherMakers) {
  // Records with trailing bytes, an unsorted table, two entries at one start (the later
  // wins), an entry past the end of the year, and digits 2 to 4 and bit 7 in state bytes.
  const std::vector<std::uint8_t> file = {
      0x0C, 0x00, 0x00, 0x00, 0x00,  // TableOffset 12
      0x00, 0x01, 0x41,              // record 0: state 0, one byte
      0x7C, 0x00,                    // record 1: 124, all on (digits 4 4 4)
      0x82, 0x00,                    // record 2: bit 7 and 2: output 1 only
      0x04, 0x00, 0x00, 0x00,        // EntryCount 4
      0xE0, 0xC0, 0x6D, 0x01,        // 15.06 12:00:00, record 1
      0x00, 0x00, 0x00, 0x02,        // 0, record 2
      0xE0, 0xC0, 0x6D, 0x00,        // 15.06 12:00:00 again, record 0: wins
      0x00, 0x43, 0xF1, 0x01,        // 15811200 and more: never
  };
  const ReadSchedule read = ReadScheduleFile(file);
  ASSERT_TRUE(read.error.empty()) << read.error;
  ASSERT_EQ(read.notes.size(), 1u);
  // The index is the entry's place in the file's own table, not in the sorted schedule. Its start
  // is 0xF14300 = 15811328, past the year's last unit 15811199.
  EXPECT_EQ(read.never_apply, std::vector<std::uint32_t>{3});
  // The entry at 0 comes first although the file lists it second. Its byte 0x82 without bit 7 is
  // 2, a digit 2 for output 1, which counts as on. Record 0 has one trailing byte that must be
  // skipped, or records 1 and 2 would be read from the wrong place.
  const YearSchedule expected{{false, false, false},
                              {{0, {true, false, false}}, {0x6DC0E0, {false, false, false}}}};
  EXPECT_EQ(read.schedule, expected);
}

TEST(ScheduleFile, RefusesFilesThatEndTooSoon) {
  // The problem is named as well, so that a tool says it in its user's language.
  using P = toran::exchange::ScheduleFileProblem;
  // Each row breaks one bound. With the table at 7, two entries need 7 + 4 + 8 = 19 bytes and the
  // file has 15. In the last row the entry fits but asks for record 5: five records of at least
  // two bytes come before it, so it could not start before byte 15, the file's end.
  struct Row {
    const char* name;
    std::vector<std::uint8_t> bytes;
    P problem;
  } rows[] = {
      {"empty", {}, P::kShorterThanOffset},
      {"table beyond the end", {0x40, 0, 0, 0, 0, 0, 0}, P::kOffsetBeyond},
      {"no record 0", {0, 0, 0, 0, 0}, P::kNoRecord0},
      {"entries beyond the end", {0x07, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, P::kTableBeyond},
      {"record beyond the end", {0x07, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5}, P::kRecordBeyond},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ReadSchedule read = ReadScheduleFile(row.bytes);
    EXPECT_FALSE(read.error.empty());
    EXPECT_EQ(read.problem, row.problem);
  }
}

// A file the tool makes, read by the plug-in's own schedule reader: the commanded outputs it
// chooses at each moment are those the text says. Guards against a tool and a reader that
// disagree on day counts, 2-second units, record numbers or digit order.
TEST(ScheduleFile, ThePlugInsReaderChoosesWhatTheTextSays) {
  const toran::schedule::ParsedSchedule parsed = toran::schedule::ParseScheduleText(
      "before 1 0 1\n"
      "01.03 00:00:00  0 1 0\n"
      "15.06 12:00:00  1 1 1\n"
      "15.06 18:30:00  0 0 1\n"
      "31.12 23:59:58  1 1 0\n");
  ASSERT_TRUE(parsed.schedule.has_value());
  fixture::MemoryFiles files;
  files.Put("C:\\park.bin", CompileSchedule(*parsed.schedule));

  // Builds the moment from calendar fields. The type is that of system time, but the value stands
  // for local standard time and no zone is applied to it.
  const auto at = [](int y, unsigned m, unsigned d, int h, int min, int sec) {
    return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min} + seconds{sec};
  };
  // The rows in March show that the device year goes by month and day: 1 March is unit 60 * 43200
  // = 2592000 in 2025 as in 2024. Counting the days of 2025 itself would give 59 and still find
  // the states of "before". At 23:59:57 the half unit is dropped, so the last entry does not apply
  // yet.
  struct Row {
    const char* name;
    sys_seconds local_standard;
    OutputStates expected;
  } rows[] = {
      {"before the first entry", at(2025, 1, 10, 0, 0, 0), {true, false, true}},
      {"last second of February", at(2025, 2, 28, 23, 59, 59), {true, false, true}},
      {"29 February of a leap year", at(2024, 2, 29, 12, 0, 0), {true, false, true}},
      {"1 March, not a leap year", at(2025, 3, 1, 0, 0, 0), {false, true, false}},
      {"1 March, a leap year", at(2024, 3, 1, 0, 0, 0), {false, true, false}},
      {"just before noon", at(2025, 6, 15, 11, 59, 59), {false, true, false}},
      {"noon", at(2025, 6, 15, 12, 0, 0), {true, true, true}},
      {"noon of a leap year", at(2024, 6, 15, 12, 0, 1), {true, true, true}},
      {"evening", at(2025, 6, 15, 18, 30, 0), {false, false, true}},
      {"odd second before the last entry", at(2025, 12, 31, 23, 59, 57), {false, false, true}},
      {"last entry", at(2025, 12, 31, 23, 59, 58), {true, true, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new host for each row, so that outputs set for one moment cannot pass for the answer at
    // the next.
    fixture::HostObject host;
    host.SetScheduleFile("C:\\park.bin");
    host.SetValue(toran::device::piSetMode, 1.0);
    fixture::FixedClocks clock(row.local_standard);
    const auto result = toran::exchange::ApplySchedule(*host.get(), clock, files);
    // Checked before the outputs are read: below, any value other than 1.0 counts as off, so a
    // schedule that was not applied could look like one that switches everything off.
    ASSERT_EQ(result.outcome, toran::exchange::ScheduleOutcome::Applied);
    const OutputStates chosen = {host.Value(toran::device::piSetOut1) == 1.0,
                                 host.Value(toran::device::piSetOut2) == 1.0,
                                 host.Value(toran::device::piSetOut3) == 1.0};
    EXPECT_EQ(chosen, row.expected);
    // The same moment asked of the parsed text directly, without the file. If only the check above
    // fails, the compiled file or its reader is at fault; if both fail, look at the parsing or the
    // time conversion.
    EXPECT_EQ(StatesInForce(*parsed.schedule, toran::exchange::ScheduleTime(row.local_standard)),
              row.expected);
  }
}

}  // namespace
