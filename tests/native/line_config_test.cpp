// The configuration of a real line: the link's three kinds, every mistake named, and the
// framing settings; objects on one port must agree on its settings.
#include "host/line_config.h"

#include <gtest/gtest.h>

#include "host/config_report.h"
#include "host/site_config.h"

namespace {

using namespace toran::host;
using namespace toran::cabinet;
using namespace toran::exchange;

// A row with a line name must parse, and one with nullptr must be refused with an error that
// contains the given text. Accepted rows check two forms of the link: Name, which tells whether
// two links are the same line, and Text, which is the whole setting with its format filled in.
TEST(LineConfig, ParsesEachKindAndNamesTheLine) {
  struct Row {
    const char* name;
    const char* value;
    const char* line_name;  // nullptr: refused
    const char* text;       // the whole setting, or a part of the error
  } rows[] = {
      {"emulator", "emulator", "emulator", "emulator"},
      {"serial with format", "serial COM3 9600 8N1", "serial COM3", "serial COM3 9600 8N1"},
      {"serial, format left out", "serial /dev/ttyUSB0 19200", "serial /dev/ttyUSB0",
       "serial /dev/ttyUSB0 19200 8N1"},
      {"even parity, two stop bits", "serial COM1 2400 7e2", "serial COM1", "serial COM1 2400 7E2"},
      {"tcp", "tcp 192.168.0.7:4001", "tcp 192.168.0.7:4001", "tcp 192.168.0.7:4001"},
      {"tcp host name", "tcp gateway.local:23", "tcp gateway.local:23", "tcp gateway.local:23"},
      // Windows opens one port by every one of these names: they must name one line.
      {"port in lower case", "serial com3 9600", "serial COM3", "serial com3 9600 8N1"},
      {"port in the device namespace", "serial \\\\.\\COM10 9600", "serial COM10",
       "serial \\\\.\\COM10 9600 8N1"},
      {"port in the device namespace, lower case", "serial \\\\.\\com10 9600", "serial COM10",
       "serial \\\\.\\com10 9600 8N1"},
      {"a POSIX device keeps its case", "serial /dev/ttyACM0 9600", "serial /dev/ttyACM0",
       "serial /dev/ttyACM0 9600 8N1"},
      {"host name in capitals", "tcp Gateway.LOCAL:23", "tcp gateway.local:23",
       "tcp Gateway.LOCAL:23"},
      {"unknown kind", "modem 5", nullptr, "expected emulator, serial"},
      {"serial without baud", "serial COM3", nullptr, "expected serial PORT BAUD"},
      {"baud not a number", "serial COM3 fast", nullptr, "baud rate \"fast\""},
      {"baud too low", "serial COM3 10", nullptr, "baud rate \"10\""},
      {"bad parity", "serial COM3 9600 8X1", nullptr, "format \"8X1\""},
      {"nine data bits", "serial COM3 9600 9N1", nullptr, "format \"9N1\""},
      {"three stop bits", "serial COM3 9600 8N3", nullptr, "format \"8N3\""},
      {"tcp without port", "tcp 10.0.0.1", nullptr, "expected tcp HOST:PORT"},
      {"tcp without host", "tcp :4001", nullptr, "expected tcp HOST:PORT"},
      {"tcp port 0", "tcp 10.0.0.1:0", nullptr, "port \"0\""},
      {"tcp port too high", "tcp 10.0.0.1:65536", nullptr, "port \"65536\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ParsedLink parsed = ParseLink(row.value);
    if (row.line_name == nullptr) {
      // An ASSERT leaves the whole test, so the rows after a failing one are not run.
      ASSERT_FALSE(parsed.line.has_value());
      EXPECT_NE(parsed.error.find(row.text), std::string::npos) << parsed.error;
      continue;
    }
    // This must hold before the line is dereferenced below, since an empty optional has nothing to
    // point to.
    ASSERT_TRUE(parsed.line.has_value()) << parsed.error;
    // Name drops the baud rate and format and evens out the spelling; Text keeps the spelling as
    // written. For \\.\com10 at 9600 the Name is serial COM10, while the Text still has \\.\com10
    // and gains 8N1.
    EXPECT_EQ(parsed.line->Name(), row.line_name);
    EXPECT_EQ(parsed.line->Text(), row.text);
  }
}

// The first argument is the number of bytes received, the second the value of the first byte,
// which counts the bytes after itself. A reply is therefore whole at that value plus one: 19
// announced needs 20 bytes, and 255, the most a byte can announce, needs 256. With nothing
// received there is no first byte yet, so zero bytes are never whole.
TEST(LineConfig, AReplyIsWholeWhenItHoldsWhatItsFirstByteAnnounces) {
  EXPECT_FALSE(ReplyComplete(0, 0));
  EXPECT_TRUE(ReplyComplete(1, 0));
  EXPECT_FALSE(ReplyComplete(19, 19));
  EXPECT_TRUE(ReplyComplete(20, 19));
  EXPECT_TRUE(ReplyComplete(256, 255));
}

TEST(LineConfig, TheSimulatorsConfigurationCarriesTheLineAndItsTiming) {
  // A sets a link and both timings, B has the same link but no timings, and C has neither, so the
  // three objects show set values, default timings and the default link.
  const ParsedConfig parsed = ParseConfig(
      "[object]\nname = A\nnumber = 1\naddress = 01\nlink = serial COM3 9600 8E1\n"
      "reply_timeout = 1500\ngap_limit = 50\n"
      "[object]\nname = B\nnumber = 2\naddress = 02\nlink = serial COM3 9600 8E1\n"
      "[object]\nname = C\nnumber = 3\naddress = 03\n",
      "lines.conf");
  // The message after << is evaluated only when the check fails, so errors[0] is not touched while
  // the list is empty.
  ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].Text();
  ASSERT_EQ(parsed.objects.size(), 3u);
  EXPECT_EQ(parsed.objects[0].link.Text(), "serial COM3 9600 8E1");
  EXPECT_EQ(parsed.objects[0].timing.reply_timeout_ms, 1500);
  EXPECT_EQ(parsed.objects[0].timing.gap_limit_ms, 50);
  EXPECT_EQ(parsed.objects[1].link, parsed.objects[0].link);
  // Timing belongs to the object, not to the port: B shares COM3 with A but gets the defaults of
  // 1000 and 200 ms, not A's 1500 and 50.
  EXPECT_EQ(parsed.objects[1].timing.reply_timeout_ms, 1000);
  EXPECT_EQ(parsed.objects[1].timing.gap_limit_ms, 200);
  // An object without a link setting runs on the emulator.
  EXPECT_EQ(parsed.objects[2].link.kind, LineKind::kEmulator);
  // One port however it is spelt, and no disagreement when only the spelling differs.
  const ParsedConfig spelt = ParseConfig(
      "[object]\nname = A\nnumber = 1\naddress = 01\nlink = serial COM3 9600\n"
      "[object]\nname = B\nnumber = 2\naddress = 02\nlink = serial com3 9600\n",
      "lines.conf");
  ASSERT_TRUE(spelt.errors.empty()) << spelt.errors[0].Text();
  // Names are compared here, because the two links keep their different spellings in Text.
  EXPECT_EQ(spelt.objects[0].link.Name(), spelt.objects[1].link.Name());
  // --check shows the line with its timing, and the emulator without.
  EXPECT_NE(SettingsText(parsed.objects[0], "")
                .find("link = serial COM3 9600 8E1\nreply_timeout = 1500\ngap_limit = 50\n"),
            std::string::npos);
  // The next setting follows the link directly in the searched text, which proves that no timing
  // lines stand between them.
  EXPECT_NE(SettingsText(parsed.objects[2], "").find("link = emulator\ncabinet."),
            std::string::npos);
}

TEST(LineConfig, NamesEachMistakeOfALineWithItsPlace) {
  // The address here is 1. Rows about port settings give the second object address 2, so that the
  // address clash does not add a second error.
  const std::string head = "[object]\nname = A\nnumber = 1\naddress = 1\n";
  struct Row {
    const char* name;
    std::string text;
    const char* error;
  } rows[] = {
      {"bad link", head + "link = tcp nowhere\n",
       "f.conf:5: bad value \"tcp nowhere\" for link (expected tcp HOST:PORT"},
      {"timeout zero", head + "reply_timeout = 0\n",
       "f.conf:5: bad value \"0\" for reply_timeout (milliseconds from 1 to 60000)"},
      {"gap not a number", head + "gap_limit = soon\n",
       "f.conf:5: bad value \"soon\" for gap_limit (milliseconds from 1 to 60000)"},
      {"one port, two baud rates",
       head + "link = serial COM3 9600\n[object]\nname = B\nnumber = 2\naddress = 2\n"
              "link = serial COM3 19200\n",
       "f.conf:10: the port's settings disagree with line 5: serial COM3 19200 8N1 against "
       "serial COM3 9600 8N1"},
      {"one address twice on one line",
       head + "link = tcp 10.0.0.1:4001\n[object]\nname = B\nnumber = 2\naddress = 1\n"
              "link = tcp 10.0.0.1:4001\n",
       "f.conf:10: address \"1\" is already that of the object at line 1 on tcp 10.0.0.1:4001"},
      // Both cabinets would answer on the one port that Windows opens for either spelling.
      {"one address twice, the port in two cases",
       head + "link = serial COM3 9600\n[object]\nname = B\nnumber = 2\naddress = 1\n"
              "link = serial com3 9600\n",
       "f.conf:10: address \"1\" is already that of the object at line 1 on serial COM3"},
      {"one address twice, the port with and without the namespace",
       head + "link = serial COM10 9600\n[object]\nname = B\nnumber = 2\naddress = 1\n"
              "link = serial \\\\.\\COM10 9600\n",
       "f.conf:10: address \"1\" is already that of the object at line 1 on serial COM10"},
      // The clash is with the earlier object on the same line, not with one on another line.
      {"one address on two lines, then twice on the second",
       head + "link = tcp 10.0.0.1:4001\n[object]\nname = B\nnumber = 2\naddress = 1\n"
              "link = tcp 10.0.0.2:4001\n[object]\nname = C\nnumber = 3\naddress = 1\n"
              "link = tcp 10.0.0.2:4001\n",
       "f.conf:15: address \"1\" is already that of the object at line 6 on tcp 10.0.0.2:4001"},
      {"one port in two cases, two baud rates",
       head + "link = serial COM3 9600\n[object]\nname = B\nnumber = 2\naddress = 2\n"
              "link = serial Com3 19200\n",
       "f.conf:10: the port's settings disagree with line 5: serial Com3 19200 8N1 against "
       "serial COM3 9600 8N1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ParsedConfig parsed = ParseConfig(row.text, "f.conf");
    // One mistake must give exactly one error, with no follow-up errors from the same cause.
    ASSERT_EQ(parsed.errors.size(), 1u);
    // Only the beginning is compared, cut to the length of the expected text, so a row may stop
    // before the end of the message, as the bad link row does inside its parenthesis.
    EXPECT_EQ(parsed.errors[0].Text().substr(0, std::string(row.error).size()), row.error)
        << parsed.errors[0].Text();
    // One error empties the whole result: in the rows with two objects, even the first one, which
    // has no mistake of its own, is not returned.
    EXPECT_TRUE(parsed.objects.empty());
  }
}

}  // namespace
