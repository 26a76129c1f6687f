// The tools' catalogues: every message id has a text in English and in Russian with the same
// placeholders, and the same mistake on a command line is told in the user's language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/language.h"
#include "tools/cabinet_emulator/emulator_options.h"
#include "tools/cabinet_emulator/emulator_texts.h"
#include "tools/host_simulator/sim_options.h"
#include "tools/host_simulator/sim_texts.h"
#include "tools/schedule/schedule_command_line.h"
#include "tools/schedule/schedule_texts.h"

namespace {

using namespace toran::tools;

template <class Id>
void ExpectWhole(const TextCatalogue<Id>& catalogue) {
  for (const std::string& problem : CatalogueProblems(catalogue)) ADD_FAILURE() << problem;
}

TEST(ToolTexts, EveryIdHasATextInBothLanguages) {
  {
    SCOPED_TRACE("host simulator");
    ExpectWhole(kSimCatalogue);
  }
  {
    SCOPED_TRACE("schedule tool");
    ExpectWhole(kScheduleCatalogue);
  }
  {
    SCOPED_TRACE("cabinet emulator");
    ExpectWhole(kEmulatorCatalogue);
  }
}

// The language in force for one test, and English again afterwards.
class InLanguage {
 public:
  explicit InLanguage(Language language) { UseLanguage(language); }
  ~InLanguage() { UseLanguage(Language::kEnglish); }
};

enum class Tool { kSimulator, kSchedule, kEmulator };

std::string ErrorOf(Tool tool, const std::vector<std::string>& args) {
  switch (tool) {
    case Tool::kSimulator:
      return ParseCommandLine(args).error;
    case Tool::kSchedule:
      return ParseScheduleCommand(args).error;
    case Tool::kEmulator:
      return ParseEmulatorLine(args).error;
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

// The usage of each tool in Russian, with the exit codes and how to choose the language.
TEST(ToolTexts, UsageInRussianNamesExitCodesAndLanguage) {
  const InLanguage russian(Language::kRussian);
  for (const std::string& usage : {UsageText(), ScheduleUsage(), EmulatorUsage()}) {
    SCOPED_TRACE(usage.substr(0, 40));
    EXPECT_NE(usage.find("оды выхода"), std::string::npos) << usage;
    EXPECT_NE(usage.find("TORAN_LANGUAGE"), std::string::npos);
  }
}

}  // namespace
