// The host simulator's configuration: what a good file sets, and that every mistake is named
// with its file and line and leaves no object configured (nothing runs half-configured).
#include "host/site_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/config_report.h"

namespace {

using namespace toran::host;
using namespace toran::cabinet;
using namespace toran::exchange;

// The first object sets values unlike the defaults, such as poll 2.5 against 60, so a key that was
// ignored shows up. The second gives little more than the required keys and shows the defaults.
TEST(SimConfig, ReadsEveryKey) {
  const ParsedConfig parsed = ParseConfig(
      "\xEF\xBB\xBF# two cabinets\n"
      "[object]\n"
      "name = Парк  # the park\n"
      "number = -1\n"
      "address = 12\n"
      "position = 20 40\n"
      "mode = coordinated\n"
      "outputs = 1 0 1\n"
      "schedule = park.bin\n"
      "poll = 2.5\n"
      "failure_limit = 4\n"
      "checks = 2\n"
      "check.OutA2 = 1\n"
      "tamper = 1\n"
      "command = 517\n"
      "cabinet.fault = 5\n"
      "cabinet.tamper = open\n"
      "cabinet.fail_check = OutA1 InC\n"
      "cabinet.link = lost_after 3\n"
      "cabinet.repoll = 2\n"
      "cabinet.garble = 1\n"
      "cabinet.own_outputs = 0 1 0\n"
      "cabinet.short = 2 7\n"
      "cabinet.foreign = 1\n"
      "cabinet.late = 3\n"
      "cabinet.replies_once = 13 00 05 00 00 22; 0x13,0x0A\n"
      "cabinet.replay = saved_log.txt\n"
      "\n"
      "[object]\n"
      "name = Склад\n"
      "number = 2\n"
      "address =\n",
      "demo.conf");
  // The streamed errors[0] is evaluated only when the assertion fails, which is when the vector
  // has an element.
  ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].Text();
  ASSERT_EQ(parsed.objects.size(), 2u);
  const ObjectConfig& park = parsed.objects[0];
  EXPECT_EQ(park.line, 2);
  // The comment after the value and the blanks before it are gone from the name.
  EXPECT_EQ(park.name, "Парк");
  EXPECT_EQ(park.number, -1);
  // The address is held as text, not as a number, so a leading zero would be kept.
  EXPECT_EQ(park.address, "12");
  EXPECT_EQ(park.position, (std::array<int, 2>{20, 40}));
  // The word coordinated is stored as its number, 1; the modes run from 0 to 3, and an object that
  // names none gets 0.
  EXPECT_EQ(park.mode, 1);
  EXPECT_EQ(park.outputs, (std::array<bool, 3>{true, false, true}));
  EXPECT_EQ(park.schedule, "park.bin");
  EXPECT_EQ(park.schedule_line, 9);
  EXPECT_EQ(park.poll_seconds, 2.5);
  EXPECT_EQ(park.failure_limit, 4.0);
  // "checks = 2" gives the common setting and check.OutA2 overrides it for one entry: entry 7
  // becomes 1 while its neighbour, entry 6, keeps 2.
  EXPECT_EQ(park.check_settings[7], 1.0);  // OutA2
  EXPECT_EQ(park.check_settings[6], 2.0);
  EXPECT_EQ(park.tamper_setting, 1.0);
  EXPECT_EQ(park.command, 517.0);
  EXPECT_EQ(park.cabinet.fault_code, 5);
  EXPECT_TRUE(park.cabinet.tamper_open);
  // 0x104 is 0x100 | 0x004: one bit for each of the two checks named, combined in one mask.
  EXPECT_EQ(park.cabinet.failed_checks, 0x104);
  // "lost_after 3" stores a count of answers and leaves link_lost false: the link starts out
  // working, which sets this form apart from a plain "lost".
  EXPECT_EQ(park.cabinet.answers_before_link_loss, 3);
  EXPECT_FALSE(park.cabinet.link_lost);
  EXPECT_EQ(park.cabinet.repoll_replies, 2);
  EXPECT_EQ(park.cabinet.garbled_replies, 1);
  EXPECT_EQ(park.cabinet.own_outputs, (Outputs{false, true, false}));
  // "2 7" is a count and then a length: two short replies of seven bytes each.
  EXPECT_EQ(park.cabinet.short_replies, 2);
  EXPECT_EQ(park.cabinet.short_length, 7);
  EXPECT_EQ(park.cabinet.foreign_replies, 1);
  EXPECT_EQ(park.cabinet.late_replies, 3);
  // A semicolon separates frames, and a blank or a comma separates bytes, with or without 0x. The
  // value therefore gives one frame of six bytes and one of two.
  EXPECT_EQ(park.cabinet.script,
            (std::vector<Frame>{{0x13, 0x00, 0x05, 0x00, 0x00, 0x22}, {0x13, 0x0A}}));
  // The _once in the key's name sets this flag; the frames themselves go into the same script
  // field.
  EXPECT_TRUE(park.cabinet.script_once);
  // Parsing keeps the file name as it was written, with no folder put before it.
  EXPECT_EQ(park.replay, "saved_log.txt");

  const ObjectConfig& store = parsed.objects[1];
  // An address key with an empty value is accepted and gives an empty address. Leaving the key out
  // is a mistake, as the "missing address" row of the next test shows.
  EXPECT_EQ(store.address, "");
  EXPECT_EQ(store.mode, 0);
  // The defaults must come back here: settings of the object before, such as its poll of 2.5 or
  // its command 517, must not carry over.
  EXPECT_EQ(store.poll_seconds, 60.0);
  EXPECT_EQ(store.command, -1.0);
  // Position is optional, and its absence is told by an empty optional rather than by a pair of
  // zeros, which could be a real position.
  EXPECT_FALSE(store.position.has_value());
  EXPECT_FALSE(store.cabinet.link_lost);
}

// Each text has exactly one mistake. A bad line is reported at its own number, a missing key at
// the line of its [object], and a file without objects with no line number at all.
TEST(SimConfig, NamesTheFileAndLineOfEachMistake) {
  const std::string good = "[object]\nname = A\nnumber = 1\naddress = 1\n";
  struct Row {
    const char* name;
    std::string text;
    std::string message;  // the whole message
  } rows[] = {
      {"malformed line", good + "poll 5\n",
       "c.conf:5: malformed line \"poll 5\" (expected key = value)"},
      {"address too long",
       "[object]\nname = A\nnumber = 1\naddress = " + std::string(244, '7') + "\n",
       "c.conf:4: address too long (244 characters, at most 243)"},
      {"unknown key", good + "colour = red\n", "c.conf:5: unknown key \"colour\""},
      {"twice", good + "number = 2\n", "c.conf:5: \"number\" given twice for this object"},
      {"before any object", "name = A\n" + good, "c.conf:1: \"name\" before the first [object]"},
      {"missing address", "# x\n[object]\nname = A\nnumber = 1\n",
       "c.conf:2: this [object] has no \"address\""},
      {"number out of range", "[object]\nname = A\nnumber = 40000\naddress = 1\n",
       "c.conf:3: bad value \"40000\" for number (a whole number from -32768 to 32767)"},
      {"bad mode", good + "mode = manual\n",
       "c.conf:5: bad value \"manual\" for mode (autonomous, coordinated, dispatcher, independent "
       "or 0 to 3)"},
      {"bad outputs", good + "outputs = 1 1\n",
       "c.conf:5: bad value \"1 1\" for outputs (three states 0 or 1)"},
      {"bad poll", good + "poll = 0\n", "c.conf:5: bad value \"0\" for poll (seconds, above 0)"},
      {"unknown check", good + "check.OutD1 = 0\n",
       "c.conf:5: unknown check \"OutD1\" (InA ... OutC2)"},
      {"bad link", good + "cabinet.link = flaky\n",
       "c.conf:5: bad value \"flaky\" for cabinet.link (ok, lost or lost_after N)"},
      {"unknown section", "[cabinet]\n",
       "c.conf:1: unknown section [cabinet] (expected [object] or [gateway])"},
      {"reply script not hex", good + "cabinet.replies = 13 00; 22 x1\n",
       "c.conf:5: bad value \"22 x1\" for cabinet.replies (\"x1\" is not hex; frames in hex, "
       "separated by ;)"},
      {"short reply too long", good + "cabinet.short = 1 20\n",
       "c.conf:5: bad value \"1 20\" for cabinet.short (a count of replies, then their length, 1 "
       "to 19 bytes (default 12))"},
      {"no object", "# nothing\n", "c.conf: no [object] in the file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ParsedConfig parsed = ParseConfig(row.text, "c.conf");
    // Rows built on the good text hold an object complete in itself, yet none is handed out once
    // the file has a mistake.
    EXPECT_TRUE(parsed.objects.empty());
    // Exactly one error: a mistake must not set off further ones. The check also guards the index
    // on the next line.
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_EQ(parsed.errors[0].Text(), row.message);
  }
}

TEST(SimConfig, ReportsEveryMistakeNotOnlyTheFirst) {
  const ParsedConfig parsed = ParseConfig(
      "[object]\nname = A\nnumber = x\naddress = 1\n[object]\nname = B\nnumber = 2\n", "c.conf");
  // Stops here on a wrong count, because both entries are indexed below.
  ASSERT_EQ(parsed.errors.size(), 2u);
  EXPECT_EQ(parsed.errors[0].line, 3);
  EXPECT_EQ(parsed.errors[1].Text(), "c.conf:5: this [object] has no \"address\"");
  EXPECT_TRUE(parsed.objects.empty());
}

// One pass names every mistake of a file, in the order of its lines, also the ones found only
// after the object that holds them is complete (a missing key, a number given twice).
TEST(SimConfig, NamesEveryMistakeOfAFileInLineOrder) {
  // 200 Cyrillic letters take 400 bytes in UTF-8 but 200 characters in Windows-1251. This name
  // must pass, which it would not if the limit of 255 were counted in bytes.
  std::string cyrillic;
  for (int i = 0; i < 200; ++i) cyrillic += "Я";
  // One character past the limit: 256 letters, reported as 256 characters although they take 512
  // bytes.
  std::string cyrillic256;
  for (int i = 0; i < 256; ++i) cyrillic256 += "Я";
  const ParsedConfig parsed = ParseConfig(
      "[object]\n"     // 1
      "number = 7\n"   // 2
      "address = 1\n"  // 3
      "poll = x\n"     // 4
      "[object]\n"     // 5
      "name = " +
          cyrillic +
          "\n"             // 6
          "number = 7\n"   // 7
          "address = 2\n"  // 8
          "[object]\n"     // 9
          "name = " +
          cyrillic256 +
          "\n"              // 10
          "number = 8\n"    // 11
          "address = 3\n",  // 12
      "c.conf");
  std::vector<std::string> texts;
  for (const ConfigError& e : parsed.errors) texts.push_back(e.Text());
  // Comparing whole vectors checks the order and the count together with the texts.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "c.conf:1: this [object] has no \"name\"",
                       "c.conf:4: bad value \"x\" for poll (seconds, above 0)",
                       "c.conf:7: number 7 is already that of the object at line 2",
                       "c.conf:10: name too long (256 characters, at most 255 Windows-1251 "
                       "characters)",
                   }));
  EXPECT_TRUE(parsed.objects.empty());
  // All three objects remain in read although objects is empty, so later checks can still add
  // their own mistakes to the same report.
  EXPECT_EQ(parsed.read.size(), 3u);  // for the checks of names and schedule files
}

// An object's id names it in the site, its number only on its line (the request carries the
// number there): a number may repeat on two lines when ids tell the objects apart, never on
// one line; a file without ids holds every number once, as before. Guards against an id
// clash missed, a number refused across lines that ids tell apart, a default id that is not
// the number, and a range that wraps.
TEST(SimConfig, NamesAnObjectByItsIdInTheSiteAndByItsNumberOnItsLine) {
  const auto object = [](int number, const std::string& more) {
    return "[object]\nname = N\nnumber = " + std::to_string(number) + "\naddress = " +
           std::to_string(number) + "\n" + more;
  };
  // The two links differ in their host alone, which is enough to make them separate lines.
  const std::string line_a = "link = tcp 10.0.0.1:4001\n", line_b = "link = tcp 10.0.0.2:4001\n";
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::string> errors;
    // The lowest id is written as -2147483647 - 1 below because 2147483648 does not fit an int, so
    // its negative cannot be written as one int literal.
    std::vector<int> ids;  // each object's SiteId, when there is no error
  } rows[] = {
      {"no ids: each goes by its number", object(1, line_a) + object(2, line_b), {}, {1, 2}},
      {"ids given and not", object(1, "id = 100001\n" + line_a) + object(2, line_a), {},
       {100001, 2}},
      {"one number on two lines, told apart by ids",
       object(5, "id = 105\n" + line_a) + object(5, "id = 205\n" + line_b), {}, {105, 205}},
      {"one number on two lines, one id enough", object(5, line_a) + object(5, "id = 7\n" + line_b),
       {}, {5, 7}},
      {"the id range's ends", object(1, "id = -2147483648\n") + object(2, "id = 2147483647\n"),
       {}, {-2147483647 - 1, 2147483647}},
      {"one number twice on one line, ids or not",
       object(5, "id = 105\n" + line_a) + "[object]\nname = N\nnumber = 5\naddress = 6\nid = 205\n" +
           line_a,
       {"c.conf:9: number 5 is already that of the object at line 3"},
       {}},
      {"one number twice on the built-in emulator", object(5, "id = 105\n") +
           "[object]\nname = N\nnumber = 5\naddress = 6\nid = 205\n",
       {"c.conf:8: number 5 is already that of the object at line 3"}, {}},
      {"one number on two lines without ids", object(5, line_a) + object(5, line_b),
       {"c.conf:8: number 5 is already that of the object at line 3 (on another line: an id for "
        "one of them tells them apart)"},
       {}},
      {"a repeated id", object(1, "id = 9\n") + object(2, "id = 9\n"),
       {"c.conf:10: id 9 is already that of the object at line 5"}, {}},
      {"an id that is another's number", object(9, "") + object(2, "id = 9\n"),
       {"c.conf:9: id 9 is already that of the object at line 3"}, {}},
      {"a number that is another's id", object(1, "id = 9\n") + object(9, ""),
       {"c.conf:8: number 9, this object's id for want of its own, is already the id of the object "
        "at line 5"},
       {}},
      {"an id past the range", object(1, "id = 2147483648\n"),
       {"c.conf:5: bad value \"2147483648\" for id (a whole number from -2147483648 to "
        "2147483647)"},
       {}},
      {"an id not a whole number", object(1, "id = 1e5\n"),
       {"c.conf:5: bad value \"1e5\" for id (a whole number from -2147483648 to 2147483647)"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ParsedConfig parsed = ParseConfig(row.text, "c.conf");
    std::vector<std::string> errors;
    for (const ConfigError& e : parsed.errors) errors.push_back(e.Text());
    // A clash gives one error, at the later of the two objects, and names the line where the
    // earlier one gave its number or id.
    EXPECT_EQ(errors, row.errors);
    std::vector<int> ids;
    for (const ObjectConfig& o : parsed.objects) ids.push_back(o.SiteId());
    // For a refused file both sides are empty, so this also checks that no object was handed out.
    EXPECT_EQ(ids, row.ids);
  }
  // The report names an id only when the file gives one, and says whom it serves.
  const ParsedConfig parsed = ParseConfig(object(1, "") + object(2, "id = 7\n"), "c.conf");
  ASSERT_EQ(parsed.objects.size(), 2u);
  // The leading line break makes the search match a setting at the start of a line, not the same
  // letters inside another one.
  EXPECT_EQ(SettingsText(parsed.objects[0], "").find("\nid ="), std::string::npos);
  // The searched text spans three lines, so it checks the order as well: the id directly after the
  // number, then the comment on whom it serves.
  EXPECT_NE(SettingsText(parsed.objects[1], "").find("\nnumber = 2\nid = 7\n# the gateway's name"),
            std::string::npos);
}

// Notepad saves UTF-8 with a byte-order mark and CR LF line ends: the mark must not stick to
// the first line's section or key.
TEST(SimConfig, ReadsAFileAsNotepadSavesIt) {
  // Every line ends in CR LF, and a carriage return left behind would become part of the name or
  // address compared below.
  const ParsedConfig parsed = ParseConfig(
      "\xEF\xBB\xBF[object]\r\nname = Школа\r\nnumber = 3\r\naddress = 03\r\n", "c.conf");
  ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].Text();
  ASSERT_EQ(parsed.objects.size(), 1u);
  EXPECT_EQ(parsed.objects[0].name, "Школа");
  // The leading zero survives because the address is text.
  EXPECT_EQ(parsed.objects[0].address, "03");
  EXPECT_EQ(parsed.objects[0].line, 1);
}

// Bad encoding is told once for the whole file. A broken byte sequence gets the line it is on,
// while UTF-16 and binary files are named without a line. A UTF-8 mark at the front does not
// excuse wrong bytes later on.
TEST(SimConfig, TellsAFileThatIsNoUtf8TextInOneLine) {
  struct Row {
    const char* name;
    // Texts with zero bytes are built with an explicit length, since a string made from a bare
    // literal would end at its first zero. The length has to be changed along with the bytes.
    std::string text;
    std::string message;
  } rows[] = {
      {"saved in Windows-1251", "[object]\nname = \xCF\xE0\xF0\xEA\nnumber = 1\naddress = 1\n",
       "c.conf:2: the file is not UTF-8 text (save it as UTF-8; the first byte that is not is on "
       "this line)"},
      {"a UTF-8 sequence cut off at the end", "[object]\nname = \xD0",
       "c.conf:2: the file is not UTF-8 text (save it as UTF-8; the first byte that is not is on "
       "this line)"},
      {"binary", std::string("MZ\x90\0\x03\0\0\0", 8) + std::string(3000, '\x01'),
       "c.conf: a binary file, not a configuration (it holds zero bytes)"},
      {"saved as Notepad's Unicode", std::string("\xFF\xFE[\0o\0b\0j\0]\0\n\0", 14),
       "c.conf: the file is UTF-16 text, not UTF-8 (save it as UTF-8)"},
      // Notepad's "Unicode" and "Unicode big endian", and UTF-16 without its mark.
      {"UTF-16 with its mark", std::string("\xFF\xFE[\0o\0b\0", 8),
       "c.conf: the file is UTF-16 text, not UTF-8 (save it as UTF-8)"},
      {"UTF-16 big endian with its mark", std::string("\xFE\xFF\0[\0o\0b", 8),
       "c.conf: the file is UTF-16 text, not UTF-8 (save it as UTF-8)"},
      {"UTF-16 without a mark", std::string("#\0 \0a\0", 6),
       "c.conf: the file is UTF-16 text, not UTF-8 (save it as UTF-8)"},
      {"saved in Windows-1251 after a UTF-8 mark",
       "\xEF\xBB\xBF[object]\nname = \xCF\xE0\xF0\xEA\nnumber = 1\naddress = 1\n",
       "c.conf:2: the file is not UTF-8 text (save it as UTF-8; the first byte that is not is on "
       "this line)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ParsedConfig parsed = ParseConfig(row.text, "c.conf");
    ASSERT_EQ(parsed.errors.size(), 1u);
    // Zero bytes alone do not decide the message: text with a zero after each character is called
    // UTF-16 even without a mark, while the row beginning with MZ is called binary.
    EXPECT_EQ(parsed.errors[0].Text(), row.message);
    // Such a file is refused before any object is taken from it, so read is empty too, unlike
    // after ordinary mistakes in readable text.
    EXPECT_TRUE(parsed.read.empty());
  }
}

// Every mistake is listed, however many, in the order of its lines: none is left out behind a
// count.
TEST(SimConfig, ListsEveryErrorInLineOrder) {
  std::vector<ConfigError> errors;
  for (int line = 25; line >= 1; --line)
    errors.push_back({"c.conf", line, HostText::kUnknownKey, {"k" + std::to_string(line)}});
  const std::vector<std::string> lines = ErrorLines(errors);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "c.conf:1: unknown key \"k1\"");
  EXPECT_EQ(lines[24], "c.conf:25: unknown key \"k25\"");
}

}  // namespace
