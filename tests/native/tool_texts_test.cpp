// The tools' catalogues: every message id has a text in English and in Russian with the same
// placeholders, and the same mistake on a command line is told in the user's language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/config_report.h"
#include "host/host_texts.h"
#include "host/language.h"
#include "host/site_config.h"
#include "tools/cabinet_emulator/emulator_options.h"
#include "tools/cabinet_emulator/emulator_texts.h"
#include "tools/describe/describe_texts.h"
#include "tools/host_simulator/sim_options.h"
#include "tools/host_simulator/sim_texts.h"
#include "tools/schedule/schedule_command_line.h"
#include "tools/schedule/schedule_text.h"
#include "tools/schedule/schedule_texts.h"
#include "tools/schedule/sun/sun_rules.h"

namespace {

using namespace toran::host;
using namespace toran::cabinet;
using namespace toran::exchange;

// Turns each string that CatalogueProblems returns into a failure of its own. ADD_FAILURE does not
// stop the test, so one run shows the whole list of faulty texts, and an empty list passes. It is
// a template because each catalogue is typed by its own message ids.
template <class Id>
void ExpectWhole(const TextCatalogue<Id>& catalogue) {
  for (const std::string& problem : CatalogueProblems(catalogue)) ADD_FAILURE() << problem;
}

TEST(ToolTexts, EveryIdHasATextInBothLanguages) {
  {
    SCOPED_TRACE("host simulator");
    ExpectWhole(toran::host_simulator::kSimCatalogue);
  }
  {
    SCOPED_TRACE("schedule tool");
    ExpectWhole(toran::schedule::kScheduleCatalogue);
  }
  {
    SCOPED_TRACE("cabinet emulator");
    ExpectWhole(toran::cabinet_emulator::kEmulatorCatalogue);
  }
  {
    SCOPED_TRACE("shared host texts");
    ExpectWhole(kHostCatalogue);
  }
  {
    SCOPED_TRACE("describe_device");
    ExpectWhole(toran::describe::kDescribeCatalogue);
  }
}

// The language in force for one test, and English again afterwards.
class InLanguage {
 public:
  // The language is state shared by the whole program: the parsers and usage functions below take
  // no language argument. The guard must be a named variable, because an unnamed temporary would
  // be destroyed at the end of its statement and bring English back before the code under test
  // runs.
  explicit InLanguage(Language language) { UseLanguage(language); }
  // Runs also when a failed ASSERT returns early from a test, so the next test does not inherit
  // Russian. It sets English rather than the language found at construction, so guards belong one
  // after another, not one inside another.
  ~InLanguage() { UseLanguage(Language::kEnglish); }
};

// kSiteConfig, kScheduleText and kSunRules read args[0] as a text of their kind (the site
// configuration named c.conf) and say its first mistake, a schedule's with its line number.
enum class Tool { kSimulator, kSchedule, kEmulator, kSiteConfig, kScheduleText, kSunRules };

// Serves the results whose errors carry a line and a message, here those of ParseScheduleText and
// ParseSunRules. An unknown rule "lit" on the third line becomes `3: unknown rule "lit"`. Without
// errors the result is empty, which matches no row's expected message.
template <class Parsed>
std::string FirstLineError(const Parsed& parsed) {
  if (parsed.errors.empty()) return {};
  return std::to_string(parsed.errors.front().line) + ": " + parsed.errors.front().message;
}

std::string ErrorOf(Tool tool, const std::vector<std::string>& args) {
  switch (tool) {
    case Tool::kSimulator:
      return toran::host_simulator::ParseCommandLine(args).error;
    case Tool::kSchedule:
      return toran::schedule::ParseScheduleCommand(args).error;
    case Tool::kEmulator:
      return toran::cabinet_emulator::ParseEmulatorLine(args).error;
    case Tool::kSiteConfig: {
      const ParsedConfig parsed = ParseConfig(args.at(0), "c.conf");
      return parsed.errors.empty() ? std::string() : parsed.errors.front().Text();
    }
    case Tool::kScheduleText:
      return FirstLineError(toran::schedule::ParseScheduleText(args.at(0)));
    case Tool::kSunRules:
      return FirstLineError(toran::schedule::sun::ParseSunRules(args.at(0)));
  }
  return {};
}

// The same mistake, its English and its Russian message: the argument at fault is named in
// both, and nothing of the English text is left in the Russian one.
TEST(ToolTexts, TheSameMistakeInEnglishAndRussian) {
  struct Row {
    const char* name;
    Tool tool;
    std::vector<std::string> args;
    std::string english, russian;
  } rows[] = {
      {"simulator: no configuration", Tool::kSimulator, {"--seconds", "5"},
       "no configuration file given", "не задан файл конфигурации"},
      {"simulator: unknown option", Tool::kSimulator, {"c.conf", "--bogus"},
       "--bogus: unknown option", "--bogus: неизвестный параметр"},
      {"simulator: out of range", Tool::kSimulator, {"c.conf", "--seconds", "0"},
       "--seconds 0: out of range (seconds from 0.1 to 86400)",
       "--seconds 0: вне допустимых пределов (секунды от 0,1 до 86400)"},
      {"simulator: a value missing", Tool::kSimulator, {"c.conf", "--out"},
       "--out: needs a value (a folder)", "--out: нужно значение (папка)"},
      {"simulator: key letter", Tool::kSimulator, {"c.conf", "--key", "3:1:X"},
       "--key 3:1:X: the key is none of F T C L R G H A D S",
       "--key 3:1:X: клавиша не из F T C L R G H A D S"},
      {"simulator: decode without bytes", Tool::kSimulator, {"decode"},
       "decode: no bytes given", "decode: не заданы байты"},
      {"schedule: unknown command", Tool::kSchedule, {"compil", "a.txt", "a.bin"},
       "unknown command \"compil\" (compile, print, sun, plot or moment)",
       "неизвестная команда «compil» (compile, print, sun, plot или moment)"},
      {"schedule: moment not seconds", Tool::kSchedule, {"moment", "+abc"},
       "moment +abc: not a number of seconds (such as +60 or -3600)",
       "moment +abc: не число секунд (например +60 или -3600)"},
      {"schedule: unknown option of print", Tool::kSchedule, {"print", "x.bin", "--bogus"},
       "print --bogus: unknown option (print takes --csv or --nights)",
       "print --bogus: неизвестный параметр (у print есть --csv и --nights)"},
      {"schedule: a file missing", Tool::kSchedule, {"compile", "a.txt"},
       "compile: expected compile SCHEDULE.txt SCHEDULE.bin",
       "compile: ожидается compile SCHEDULE.txt SCHEDULE.bin"},
      {"emulator: serial or listen", Tool::kEmulator, {"c.conf"},
       "give either --serial or --listen", "задайте либо --serial, либо --listen"},
      {"emulator: gap limit", Tool::kEmulator, {"c.conf", "--listen", "tcp:5000", "--gap-limit", "0"},
       "--gap-limit 0: not 1 to 60000 ms", "--gap-limit 0: не от 1 до 60000 мс"},
      {"site: unknown key", Tool::kSiteConfig,
       {"[object]\nname = A\nnumber = 1\naddress = 1\nbogus = 2\n"},
       "c.conf:5: unknown key \"bogus\"", "c.conf:5: неизвестный ключ «bogus»"},
      {"site: a bad value and what it should be", Tool::kSiteConfig,
       {"[object]\nname = A\nnumber = x\naddress = 1\n"},
       "c.conf:3: bad value \"x\" for number (a whole number from -32768 to 32767)",
       "c.conf:3: неверное значение «x» для number (целое число от -32768 до 32767)"},
      {"site: a link's baud rate", Tool::kSiteConfig,
       {"[object]\nname = A\nnumber = 1\naddress = 1\nlink = serial COM3 fast\n"},
       "c.conf:5: bad value \"serial COM3 fast\" for link (baud rate \"fast\" is no whole "
       "number from 50 to 4000000)",
       "c.conf:5: неверное значение «serial COM3 fast» для link (скорость «fast» — не целое "
       "число от 50 до 4000000)"},
      {"site: a key missing", Tool::kSiteConfig, {"[object]\nname = A\nnumber = 1\n"},
       "c.conf:1: this [object] has no \"address\"", "c.conf:1: у этого [object] нет «address»"},
      {"site: a UTF-16 file", Tool::kSiteConfig, {std::string("\xFF\xFE[\0o\0", 6)},
       "c.conf: the file is UTF-16 text, not UTF-8 (save it as UTF-8)",
       "c.conf: файл в UTF-16, а не в UTF-8 (сохраните его в UTF-8)"},
      {"site: a binary file", Tool::kSiteConfig, {std::string("[obj\0\x01\x02", 7)},
       "c.conf: a binary file, not a configuration (it holds zero bytes)",
       "c.conf: двоичный файл, а не файл конфигурации (в нём есть нулевые байты)"},
      {"site: a frame with an odd number of digits", Tool::kSiteConfig,
       {"[object]\nname = A\nnumber = 1\naddress = 1\ncabinet.replies = 13 000\n"},
       "c.conf:5: bad value \"13 000\" for cabinet.replies (\"000\" has 3 hex digits, an odd "
       "number: a byte is two digits (a digit is missing or extra); frames in hex, separated by ;)",
       "c.conf:5: неверное значение «13 000» для cabinet.replies (число шестнадцатеричных цифр в "
       "«000» нечётное (3): байт — это две цифры (одна цифра пропущена или лишняя); кадры в "
       "шестнадцатеричном виде через ;)"},
      {"schedule text: moments out of order", Tool::kScheduleText,
       {"before 0 0 0\n01.02 18:00 1 1 1\n01.01 18:00 0 0 0\n"},
       "3: moments must stand in increasing order", "3: моменты должны идти по возрастанию"},
      {"schedule text: states missing", Tool::kScheduleText, {"01.02 18:00 1 1\n"},
       "1: expected three output states 0 or 1 after the moment",
       "1: после момента ожидаются три состояния выходов 0 или 1"},
      {"schedule text: no such day", Tool::kScheduleText, {"30.02 18:00 1 1 1\n"},
       "1: bad moment \"30.02 18:00\": no such day in that month",
       "1: неверный момент «30.02 18:00»: такого дня в этом месяце нет"},
      {"rules: unknown rule", Tool::kSunRules,
       {"place 55.75 37.62\nutc_offset +3\nlit 1 1 1\n"},
       "3: unknown rule \"lit\" (the rules: place, utc_offset, year, dusk, dawn, night, economy, "
       "except)",
       "3: неизвестное правило «lit» (правила: place, utc_offset, year, dusk, dawn, night, "
       "economy, except)"},
      {"rules: dusk at sunrise", Tool::kSunRules,
       {"place 55.75 37.62\nutc_offset +3\ndusk sunrise +10\n"},
       "3: dusk is when the sun goes down: \"sunset\", not \"sunrise\"",
       "3: сумерки (dusk) — когда солнце заходит: «sunset», а не «sunrise»"},
      {"rules: a mistyped rule", Tool::kSunRules, {"place 55.75 37.62\nutc_offset +3\ndusc sunset\n"},
       "3: unknown rule \"dusc\": did you mean \"dusk\"?",
       "3: неизвестное правило «dusc»: может быть, «dusk»?"},
      {"rules: a decimal comma", Tool::kSunRules, {"place 55,75 37,62\nutc_offset +3\n"},
       "1: decimal degrees are written with a point, not a comma: \"place 55.75 37.62\"",
       "1: десятичные градусы пишутся с точкой, а не с запятой: «place 55.75 37.62»"},
      {"rules: no such date", Tool::kSunRules,
       {"place 55.75 37.62\nutc_offset +3\nexcept 30.02 off\n"},
       "3: no such date \"30.02\": no such day in that month",
       "3: нет даты «30.02»: такого дня в этом месяце нет"},
      {"schedule text: before mistyped", Tool::kScheduleText, {"befor 1 1 1\n"},
       "1: unknown word \"befor\": did you mean \"before\"?",
       "1: неизвестное слово «befor»: может быть, «before»?"},
      {"rules: the place missing", Tool::kSunRules, {"utc_offset +3\n"},
       "1: no \"place LATITUDE LONGITUDE\" rule", "1: нет правила «place ШИРОТА ДОЛГОТА»"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      const InLanguage english(Language::kEnglish);
      EXPECT_EQ(ErrorOf(row.tool, row.args), row.english);
    }
    {
      const InLanguage russian(Language::kRussian);
      EXPECT_EQ(ErrorOf(row.tool, row.args), row.russian);
    }
  }
}

// The --check report in Russian: its comments are Russian, its keys and values those of a
// configuration, so that it still reads back as one.
TEST(ToolTexts, SettingsReportCommentsInTheUsersLanguage) {
  // Parsed before Russian is chosen: only the wording of the report made below is under test.
  const ParsedConfig parsed =
      ParseConfig("[object]\nname = A\nnumber = 1\naddress = 1\n", "c.conf");
  // An ASSERT, not an EXPECT, because objects[0] is read below and would be out of bounds in an
  // empty list.
  ASSERT_EQ(parsed.objects.size(), 1u);
  const InLanguage russian(Language::kRussian);
  const std::string report = SettingsText(parsed.objects[0], "");
  // Compares the first line only. The section name stays as the parser needs it, and the Russian
  // comment gives the line where the object began in the input, here 1.
  EXPECT_EQ(report.substr(0, report.find('\n')), "[object]  # строка 1");
  // The input sets neither position nor cabinet.replies, so the report mentions both in comment
  // lines, which set nothing when it is read back.
  EXPECT_NE(report.find("# position: на сетке карты\n"), std::string::npos) << report;
  EXPECT_NE(report.find("# cabinet.replies: нет: шкаф отвечает сам\n"), std::string::npos);
  // The input has no mode either, yet this one is written as a real setting, with key and value
  // untranslated so that the parser accepts them.
  EXPECT_NE(report.find("mode = autonomous\n"), std::string::npos);
  // Read back while Russian is still in force, under another name so that an error would point to
  // the report and not to the input. The check below is for absence of errors; it does not compare
  // the values.
  const ParsedConfig again = ParseConfig(report, "report.conf");
  EXPECT_TRUE(again.errors.empty()) << (again.errors.empty() ? "" : again.errors[0].Text());
}

// A schedule printed in Russian: Russian comments, and it compiles back to the same year.
TEST(ToolTexts, ScheduleTextCommentsInTheUsersLanguage) {
  const toran::schedule::ParsedSchedule parsed =
      toran::schedule::ParseScheduleText("before 0 0 0\n01.01 18:00 1 1 1\n");
  ASSERT_TRUE(parsed.schedule.has_value());
  const InLanguage russian(Language::kRussian);
  const std::string text = toran::schedule::FormatScheduleText(*parsed.schedule, 0);
  EXPECT_TRUE(text.starts_with("# Годовое расписание: ")) << text;
  EXPECT_NE(text.find("before 0 0 0   # действует сейчас\n"), std::string::npos) << text;
  const toran::schedule::ParsedSchedule again = toran::schedule::ParseScheduleText(text);
  ASSERT_TRUE(again.schedule.has_value());
  EXPECT_EQ(toran::schedule::FormatScheduleText(*again.schedule, 0), text);
}

// The usage of each tool in Russian, with the exit codes and how to choose the language.
TEST(ToolTexts, UsageInRussianNamesExitCodesAndLanguage) {
  const InLanguage russian(Language::kRussian);
  for (const std::string& usage :
       {toran::host_simulator::UsageText(), toran::schedule::ScheduleUsage(),
        toran::cabinet_emulator::EmulatorUsage(), Say(toran::describe::DescribeText::kUsage)}) {
    SCOPED_TRACE(usage.substr(0, 40));
    EXPECT_NE(usage.find("оды выхода"), std::string::npos) << usage;
    EXPECT_NE(usage.find("TORAN_LANGUAGE"), std::string::npos);
  }
}

}  // namespace
