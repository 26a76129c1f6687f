// The user's language and the catalogues' mechanism: which locale names and Windows language
// ids are Russian, the override, and how a text's numbered placeholders are filled.
#include "host/language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/texts.h"

namespace {

using namespace toran::host;
using enum Language;

// Guards against the wrong variable deciding (LANG before LC_ALL), a set-but-empty variable
// deciding, and "ru" matched inside another language's name.
TEST(Language, OfLocaleNames) {
  struct Row {
    const char* name;
    const char *lc_all, *lc_messages, *lang;
    Language want;
  } rows[] = {
      {"nothing set", "", "", "", kEnglish},
      {"LANG Russian", "", "", "ru_RU.UTF-8", kRussian},
      {"LANG bare ru", "", "", "ru", kRussian},
      {"LANG Russian of Ukraine", "", "", "ru_UA.UTF-8", kRussian},
      {"LANG with a modifier", "", "", "ru@latin", kRussian},
      {"LANG English", "", "", "en_US.UTF-8", kEnglish},
      {"LANG C", "", "", "C", kEnglish},
      {"LANG C.UTF-8", "", "", "C.UTF-8", kEnglish},
      {"LC_MESSAGES before LANG", "", "en_GB.UTF-8", "ru_RU.UTF-8", kEnglish},
      {"LC_MESSAGES Russian, LANG English", "", "ru_RU.UTF-8", "en_US.UTF-8", kRussian},
      {"LC_ALL before both", "C", "ru_RU.UTF-8", "ru_RU.UTF-8", kEnglish},
      {"LC_ALL Russian", "ru_RU.UTF-8", "", "en_US.UTF-8", kRussian},
      {"empty LC_ALL does not decide", "", "ru_RU.UTF-8", "C", kRussian},
      {"another language starting with ru", "", "", "rw_RW.UTF-8", kEnglish},
      {"a name that only starts like Russian", "", "", "russian", kEnglish},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LanguageOfLocaleNames(row.lc_all, row.lc_messages, row.lang), row.want);
  }
}

// GetUserDefaultUILanguage's ids: any sublanguage of Russian, and nothing else.
TEST(Language, OfUiLanguageIds) {
  struct Row {
    const char* name;
    unsigned short id;
    Language want;
  } rows[] = {
      {"Russian (Russia)", 0x0419, kRussian},  {"Russian (Moldova)", 0x0819, kRussian},
      {"English (US)", 0x0409, kEnglish},      {"Ukrainian", 0x0422, kEnglish},
      {"Belarusian", 0x0423, kEnglish},        {"neutral", 0x0000, kEnglish},
      {"Romansh (0x17)", 0x0417, kEnglish},    {"Croatian (0x1A)", 0x041A, kEnglish},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LanguageOfUiLanguageId(row.id), row.want);
  }
}

TEST(Language, Override) {
  struct Row {
    const char* name;
    const char* value;
    std::optional<Language> want;
  } rows[] = {
      {"en", "en", kEnglish},  {"ru", "ru", kRussian},     {"upper case", "RU", kRussian},
      {"empty", "", std::nullopt}, {"a locale name", "ru_RU", std::nullopt},
      {"another language", "de", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LanguageOfOverride(row.value), row.want);
  }
}

// A language's order of the arguments differs from English: {2} before {1}; a text without the
// argument keeps its placeholder, so that a missing argument shows rather than vanishes.
TEST(Texts, FillsNumberedPlaceholders) {
  struct Row {
    const char* name;
    const char* pattern;
    std::string want;
  } rows[] = {
      {"in order", "{1}: {2}", "a.txt: bad"},
      {"reordered", "{2} in {1}", "bad in a.txt"},
      {"repeated", "{1} {1}", "a.txt a.txt"},
      {"no argument 3", "{3}!", "{3}!"},
      {"braces that are no placeholder", "{x} {0} {", "{x} {0} {"},
      {"UTF-8 around", "файл {1}: «{2}»", "файл a.txt: «bad»"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FillPlaceholders(row.pattern, {"a.txt", "bad"}), row.want);
  }
  EXPECT_EQ(PlaceholdersOf("{2} и {1}, {2}"), (std::vector<int>{1, 2}));
}

// The catalogue check finds a row out of place, a missing text and a placeholder the Russian
// text lost.
enum class Probe { kA, kB, kCount };
TEST(Texts, CatalogueProblemsFindsFaults) {
  const TextEntry<Probe> english[] = {{Probe::kA, "{1} a"}, {Probe::kB, "b {1} {2}"}};
  const TextEntry<Probe> good[] = {{Probe::kA, "а {1}"}, {Probe::kB, "{2} б {1}"}};
  const TextEntry<Probe> swapped[] = {{Probe::kB, "б"}, {Probe::kA, "а"}};
  const TextEntry<Probe> lost[] = {{Probe::kA, "а {1}"}, {Probe::kB, "б {1}"}};
  const TextEntry<Probe> empty[] = {{Probe::kA, "а {1}"}, {Probe::kB, ""}};
  const TextEntry<Probe> short_table[] = {{Probe::kA, "а {1}"}};
  EXPECT_TRUE(CatalogueProblems(TextCatalogue<Probe>{english, good}).empty());
  EXPECT_FALSE(CatalogueProblems(TextCatalogue<Probe>{english, swapped}).empty());
  EXPECT_FALSE(CatalogueProblems(TextCatalogue<Probe>{english, lost}).empty());
  EXPECT_FALSE(CatalogueProblems(TextCatalogue<Probe>{english, empty}).empty());
  EXPECT_FALSE(CatalogueProblems(TextCatalogue<Probe>{english, short_table}).empty());
  EXPECT_EQ(SayIn(kRussian, TextCatalogue<Probe>{english, good}, Probe::kB, {"x", "y"}),
            "y б x");
}

}  // namespace
