// The cabinet emulator's command line: each mistake is named with the argument at fault, and an
// option it does not know is called unknown, not short of a value.
#include "tools/cabinet_emulator/emulator_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace toran::host;

// The whole message is compared, so its wording and the argument it names are part of what the
// parser promises.
TEST(EmulatorOptions, NamesTheArgumentOfEachMistake) {
  // Several rows hold more than one mistake, and the expected text fixes which is told. "-x", a
  // gap limit of 0 and the bad keys come without --serial or --listen, yet the argument at fault
  // is named: arguments are judged before the check that a line was given. In "option for a value"
  // the word after --serial is itself an option, so it is not swallowed as the port's name.
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string error;
  } rows[] = {
      {"no configuration", {"--listen", "tcp:4001"}, "no configuration given"},
      {"no line", {"c.conf"}, "give either --serial or --listen"},
      {"both lines",
       {"c.conf", "--serial", "COM3", "--listen", "tcp:4001"},
       "give either --serial or --listen"},
      {"unknown option last",
       {"c.conf", "--listen", "tcp:4001", "--bogus"},
       "--bogus: unknown option"},
      {"unknown option with a value",
       {"c.conf", "--colour", "red", "--listen", "tcp:4001"},
       "--colour: unknown option"},
      {"unknown short option", {"c.conf", "-x"}, "-x: unknown option"},
      {"seconds without value",
       {"c.conf", "--listen", "tcp:4001", "--seconds"},
       "--seconds: needs a value"},
      {"option for a value", {"c.conf", "--serial", "--baud", "9600"}, "--serial: needs a value"},
      {"seconds not a number",
       {"c.conf", "--listen", "tcp:4001", "--seconds", "abc"},
       "--seconds abc: not a number of seconds from 0.1 to 864000"},
      {"gap limit", {"c.conf", "--gap-limit", "0"}, "--gap-limit 0: not 1 to 60000 ms"},
      {"listen form",
       {"c.conf", "--listen", "4001"},
       "--listen 4001: expected tcp:PORT or tcp:HOST:PORT"},
      {"key letter",
       {"c.conf", "--key", "3:1:X"},
       "--key 3:1:X: expected SECONDS:NUMBER:KEY, KEY one of FTCLRGHAD"},
      {"key number not whole",
       {"c.conf", "--key", "3:1.5:F"},
       "--key 3:1.5:F: expected SECONDS:NUMBER:KEY, KEY one of FTCLRGHAD"},
      {"key without colons",
       {"c.conf", "--key", "F"},
       "--key F: expected SECONDS:NUMBER:KEY, KEY one of FTCLRGHAD"},
      {"bad baud",
       {"c.conf", "--serial", "COM3", "--baud", "fast"},
       "baud rate \"fast\" is no whole number from 50 to 4000000"},
      {"two configurations",
       {"a.conf", "b.conf"},
       "b.conf: a second configuration (one is read: a.conf)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const toran::cabinet_emulator::ParsedEmulatorLine parsed =
        toran::cabinet_emulator::ParseEmulatorLine(row.args);
    EXPECT_EQ(parsed.error, row.error);
    // A mistake must not also ask for the usage text, or a caller that looks at help first would
    // hide the error.
    EXPECT_FALSE(parsed.help);
  }
}

// --serial and --listen exclude each other, so it takes separate command lines to read every
// option.
TEST(EmulatorOptions, ReadsEveryOption) {
  const toran::cabinet_emulator::ParsedEmulatorLine p = toran::cabinet_emulator::ParseEmulatorLine(
      {"Шкафы.conf", "--serial", "com4", "--baud", "19200", "--format", "7E2", "--key", "2.5:-3:F",
       "--seconds", "30", "--gap-limit", "50", "--paced"});
  ASSERT_EQ(p.error, "");
  const toran::cabinet_emulator::EmulatorOptions& o = p.options;
  EXPECT_EQ(o.config_path, "Шкафы.conf");
  // --serial, --baud and --format end up in one line setting, and the port's name keeps the case
  // it was typed in.
  EXPECT_EQ(o.serial.Text(), "serial com4 19200 7E2");
  // The count is asserted first because keys[0] is read next.
  ASSERT_EQ(o.keys.size(), 1u);
  EXPECT_EQ(o.keys[0].at_seconds, 2.5);
  // The argument's order is SECONDS:NUMBER:KEY, but the stored control puts the key first:
  // "2.5:-3:F" becomes "F -3" at 2.5 seconds. The minus belongs to the number, so negative numbers
  // must pass.
  EXPECT_EQ(o.keys[0].control, "F -3");
  EXPECT_EQ(o.seconds, 30);
  EXPECT_EQ(o.gap_limit.count(), 50);
  EXPECT_TRUE(o.paced);

  // With a host given, the text after "tcp:" splits into the host and the port.
  const toran::cabinet_emulator::ParsedEmulatorLine t =
      toran::cabinet_emulator::ParseEmulatorLine({"c.conf", "--listen", "tcp:127.0.0.1:4001"});
  ASSERT_EQ(t.error, "");
  EXPECT_EQ(t.options.listen_host, "127.0.0.1");
  EXPECT_EQ(t.options.listen_port, 4001u);
  EXPECT_FALSE(t.options.paced);
  EXPECT_EQ(toran::cabinet_emulator::ParseEmulatorLine({"c.conf", "--listen", "tcp:4001"})
                .options.listen_host,
            "0.0.0.0");

  // --help is read in its turn: before a mistake it gives the usage, after one the mistake.
  EXPECT_TRUE(toran::cabinet_emulator::ParseEmulatorLine({"c.conf", "--help", "--bogus"}).help);
  // The first problem in reading order wins, so the --help that follows it does not turn this into
  // a request for the usage.
  EXPECT_EQ(toran::cabinet_emulator::ParseEmulatorLine({"--bogus", "--help"}).error,
            "--bogus: unknown option");
  EXPECT_NE(std::string(toran::cabinet_emulator::EmulatorUsage()).find("exit codes"),
            std::string::npos);
}

}  // namespace
