// The host simulator's command line: each mistake is named with the argument at fault, and
// nothing is started on a line that was misread.
#include "tools/host_simulator/sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace toran::host;
using namespace toran::cabinet;
using namespace toran::exchange;

// Every row holds one command line with one mistake, and the whole error text is compared, so
// rewording a message or moving a range limit in the parser has to be matched here.
TEST(SimOptions, NamesTheArgumentOfEachMistake) {
  struct Row {
    const char* name;
    // The arguments come without the program's own name: the first element is already the
    // configuration file, an option or the word decode.
    std::vector<std::string> args;
    std::string error;
  } rows[] = {
      {"no configuration", {"--seconds", "5"}, "no configuration file given"},
      {"seconds not a number", {"c.conf", "--seconds", "abc"}, "--seconds abc: not a number"},
      {"seconds out of range",
       {"c.conf", "--seconds", "0"},
       "--seconds 0: out of range (seconds from 0.1 to 86400)"},
      {"seconds without value",
       {"c.conf", "--seconds"},
       "--seconds: needs a value (seconds from 0.1 to 86400)"},
      {"option for a value",
       {"c.conf", "--out", "--seconds", "5"},
       "--out: needs a value (a folder)"},
      {"window not whole", {"c.conf", "--window", "2.5"}, "--window 2.5: not a whole number"},
      {"tile flag", {"c.conf", "--tile-flag", "2"}, "--tile-flag 2: out of range (0 or 1)"},
      {"tick", {"c.conf", "--tick", "5"}, "--tick 5: out of range (milliseconds from 10 to 10000)"},
      {"key form", {"c.conf", "--key", "3:T"}, "--key 3:T: not SECONDS:NUMBER:KEY"},
      {"key letter",
       {"c.conf", "--key", "3:1:X"},
       "--key 3:1:X: the key is none of F T C L R G H A D S"},
      {"key time",
       {"c.conf", "--key", "x:1:T"},
       "--key x:1:T: the time is not seconds from 0 to 86400"},
      {"key number",
       {"c.conf", "--key", "1:40000:T"},
       "--key 1:40000:T: the object number is not a whole number from -32768 to 32767"},
      {"frame not hex", {"c.conf", "--frame", "2:1:13 zz"}, "--frame 2:1:13 zz: \"zz\" is not hex"},
      {"click form",
       {"c.conf", "--click", "2:Выход 1"},
       "--click 2:Выход 1: not SECONDS:NUMBER:TEXT (a control's text, as Выход 2)"},
      // The window opens 1.5 s in: a click before would find nothing to click.
      {"click before the window opens",
       {"c.conf", "--window", "3", "--click", "1:3:Выход 1"},
       "--click 1:3:Выход 1: the control window opens 1.5 s into the run; a click comes later"},
      {"unknown option", {"c.conf", "--colour"}, "--colour: unknown option"},
      {"two configurations",
       {"a.conf", "b.conf"},
       "b.conf: a second configuration (one is read: a.conf)"},
      {"decode without bytes", {"decode", "--through-plugin"}, "decode: no bytes given"},
      {"decode outputs",
       {"decode", "--outputs", "12", "00"},
       "--outputs 12: not three states 0 or 1, as 101"},
      {"decode mode",
       {"decode", "--mode", "4", "00"},
       "--mode 4: out of range (the commanded mode, 0 to 3)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // EXPECT rather than ASSERT, so one failing row does not hide the results of the rows after
    // it.
    EXPECT_EQ(toran::host_simulator::ParseCommandLine(row.args).error, row.error);
  }
}

TEST(SimOptions, ReadsEveryOption) {
  // Two values here begin with a minus, the window -3 and the object number in 3:-3:T. They must
  // be read as numbers, although an option standing where a value belongs, as in "--out
  // --seconds", is refused as a missing value.
  const toran::host_simulator::ParsedCommandLine p = toran::host_simulator::ParseCommandLine(
      {"c.conf", "--out", "o", "--seconds", "2.5", "--window", "-3", "--tile-flag", "0", "--tick",
       "50", "--texts", "--key", "1.5:2:S", "--key", "3:-3:T"});
  // Stops the test on a refused line, since the fields below would then say nothing; the failure
  // prints the parser's own message.
  ASSERT_EQ(p.error, "");
  const toran::host_simulator::CommandLine& l = p.line;
  EXPECT_EQ(l.job, toran::host_simulator::CommandLine::Job::kRun);
  EXPECT_EQ(l.config_path, "c.conf");
  EXPECT_EQ(l.out_dir, "o");
  // 2.5 has an exact binary form, as has 1.5 below, so plain equality is enough and no tolerance
  // is needed.
  EXPECT_EQ(l.seconds, 2.5);
  EXPECT_EQ(l.window, -3);
  EXPECT_EQ(l.tile_flag, 0);
  EXPECT_EQ(l.tick_ms, 50);
  EXPECT_TRUE(l.texts);
  // Keys are indexed next, so a wrong count has to end the test before it reads past the vector.
  ASSERT_EQ(l.keys.size(), 2u);
  // "1.5:2:S" splits at its colons into time 1.5, object number 2 and key S. A repeated --key adds
  // an entry, and the entries keep the order of the command line.
  EXPECT_EQ(l.keys[0].at_seconds, 1.5);
  EXPECT_EQ(l.keys[0].key, L'S');
  EXPECT_EQ(l.keys[1].number, -3);

  // --help is given after a configuration and still decides the job; the next case puts --check
  // before the path, so an option may stand on either side of it.
  EXPECT_EQ(toran::host_simulator::ParseCommandLine({"c.conf", "--help"}).line.job,
            toran::host_simulator::CommandLine::Job::kHelp);
  EXPECT_EQ(toran::host_simulator::ParseCommandLine({"--check", "c.conf"}).line.job,
            toran::host_simulator::CommandLine::Job::kCheck);
  // With decode as the first word, bare words are collected as bytes: 0E and 02 both go to hex. In
  // a run, a second bare word is refused as a second configuration.
  const toran::host_simulator::ParsedCommandLine d = toran::host_simulator::ParseCommandLine(
      {"decode", "--through-plugin", "--mode", "2", "--outputs", "101", "0E", "02"});
  EXPECT_EQ(d.line.job, toran::host_simulator::CommandLine::Job::kDecode);
  EXPECT_TRUE(d.line.through_plugin);
  EXPECT_EQ(d.line.mode, 2);
  // The states are read from left to right. The outer parentheses keep the commas inside the
  // braces from splitting the macro's arguments.
  EXPECT_EQ(d.line.outputs, (std::array<bool, 3>{true, false, true}));
  // The bytes stay as the text that was typed, in its order.
  EXPECT_EQ(d.line.hex, (std::vector<std::string>{"0E", "02"}));
}

// The usage lists every option the reader takes, so that --help cannot fall behind it.
TEST(SimOptions, UsageListsEveryOptionAndKey) {
  const std::string usage = toran::host_simulator::UsageText();
  // This list is written by hand: a new option or key has to be added here as well as to the
  // usage. Entries such as "T tamper" hold a key letter together with its meaning.
  for (const char* option : {"--out",
                             "--seconds",
                             "--window",
                             "--tile-flag",
                             "--tick",
                             "--texts",
                             "--key",
                             "--check",
                             "--help",
                             "decode",
                             "--through-plugin",
                             "--mode",
                             "--outputs",
                             "F fault",
                             "T tamper",
                             "C a failed check",
                             "L link",
                             "R repoll",
                             "G garbled",
                             "S save the map",
                             "--click",
                             "mode-list item",
                             "exit codes"}) {
    SCOPED_TRACE(option);
    // A plain, case-sensitive search: changing the capitals or spacing of a listed phrase in the
    // usage fails here.
    EXPECT_NE(usage.find(option), std::string::npos);
  }
}

// The parser sees only the arguments and accepts these numbers; whether an object has them is
// checked afterwards against the configured objects.
TEST(SimOptions, WindowAndKeyMustNameAConfiguredObject) {
  ObjectConfig one;
  one.number = 1;
  const toran::host_simulator::ParsedCommandLine p = toran::host_simulator::ParseCommandLine(
      {"c.conf", "--window", "2", "--key", "3:1:T", "--key", "4:5:F"});
  // Only number 1 is configured, so key 3:1:T passes while window 2 and key 4:5:F are named, each
  // quoted as it was typed. The window's message comes before the key's.
  EXPECT_EQ(UnknownObjects(p.line, {one}),
            (std::vector<std::string>{"--window 2: no object has this number",
                                      "--key 4:5:F: no object has the number 5"}));
}

}  // namespace
