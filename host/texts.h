#pragma once
// The catalogues of what the tools say: for each set of message ids (an enum class numbered from
// 0, ending in kCount) one table per language, UTF-8, a row per id in the enum's order. A text
// stands {1}, {2}, ... for its arguments, in whatever order the language needs them.
//   constexpr TextEntry<SimText> kSimTextsEnglish[] = {{SimText::kNoConfiguration, "..."}, ...};
//   Say(kSimCatalogue, SimText::kUnknownOption, {"--bogus"})
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/language.h"

namespace toran::host {

template <class Id>
struct TextEntry {
  Id id;
  const char* text;
};

template <class Id>
struct TextCatalogue {
  std::span<const TextEntry<Id>> english;
  std::span<const TextEntry<Id>> russian;
};

// pattern with each {N} (N 1 to 9) replaced by args[N-1]; a {N} with no argument stays as it is.
std::string FillPlaceholders(std::string_view pattern,
                             std::initializer_list<std::string_view> args);

// The placeholders a text uses, sorted, each once ("{2} {1} {2}" gives 1 2), for the
// catalogues' test: a language may name an argument twice or once.
std::vector<int> PlaceholdersOf(std::string_view text);

// The text of id in language, its arguments filled in. A row out of its place (a fault of the
// catalogue, which the catalogues' test catches) says the id's number rather than a wrong text.
template <class Id>
std::string SayIn(Language language, const TextCatalogue<Id>& catalogue, Id id,
                  std::initializer_list<std::string_view> args = {}) {
  const auto& table = language == Language::kRussian ? catalogue.russian : catalogue.english;
  const auto i = static_cast<std::size_t>(id);
  if (i >= table.size() || table[i].id != id || table[i].text == nullptr)
    return "[text " + std::to_string(i) + "]";
  return FillPlaceholders(table[i].text, args);
}

// The same with its arguments in a list built at run time.
std::string FillPlaceholders(std::string_view pattern, const std::vector<std::string>& args);
template <class Id>
std::string SayWith(Language language, const TextCatalogue<Id>& catalogue, Id id,
                    const std::vector<std::string>& args) {
  const auto& table = language == Language::kRussian ? catalogue.russian : catalogue.english;
  const auto i = static_cast<std::size_t>(id);
  if (i >= table.size() || table[i].id != id || table[i].text == nullptr)
    return "[text " + std::to_string(i) + "]";
  return FillPlaceholders(table[i].text, args);
}

template <class Id>
std::string Say(const TextCatalogue<Id>& catalogue, Id id,
                std::initializer_list<std::string_view> args = {}) {
  return SayIn(CurrentLanguage(), catalogue, id, args);
}

// What is wrong with a catalogue, one line a fault: a missing or misplaced row, an empty text,
// a Russian text whose placeholders differ from the English one's. Empty when it is whole.
template <class Id>
std::vector<std::string> CatalogueProblems(const TextCatalogue<Id>& catalogue) {
  const auto count = static_cast<std::size_t>(Id::kCount);
  std::vector<std::string> out;
  for (const auto* table : {&catalogue.english, &catalogue.russian}) {
    const char* name = table == &catalogue.english ? "english" : "russian";
    if (table->size() != count)
      out.push_back(std::string(name) + ": " + std::to_string(table->size()) + " rows for " +
                    std::to_string(count) + " ids");
    for (std::size_t i = 0; i < table->size(); ++i)
      if (static_cast<std::size_t>((*table)[i].id) != i)
        out.push_back(std::string(name) + ": row " + std::to_string(i) + " holds id " +
                      std::to_string(static_cast<std::size_t>((*table)[i].id)));
      else if ((*table)[i].text == nullptr || *(*table)[i].text == '\0')
        out.push_back(std::string(name) + ": id " + std::to_string(i) + " has no text");
  }
  if (!out.empty()) return out;
  for (std::size_t i = 0; i < count; ++i)
    if (PlaceholdersOf(catalogue.english[i].text) != PlaceholdersOf(catalogue.russian[i].text))
      out.push_back("id " + std::to_string(i) + ": other placeholders in Russian: \"" +
                    catalogue.russian[i].text + "\"");
  return out;
}

// Declares a set of ids' catalogue: its English and Russian tables (defined in the set's
// *_en.cpp and *_ru.cpp), the catalogue over them, and Say(id, args) in the user's language.
#define TORAN_TEXT_CATALOGUE(Id, English, Russian, Catalogue)                              \
  extern const ::toran::host::TextEntry<Id> English[static_cast<std::size_t>(Id::kCount)]; \
  extern const ::toran::host::TextEntry<Id> Russian[static_cast<std::size_t>(Id::kCount)]; \
  inline constexpr ::toran::host::TextCatalogue<Id> Catalogue{English, Russian};           \
  inline std::string Say(Id id, std::initializer_list<std::string_view> args = {}) {       \
    return ::toran::host::Say(Catalogue, id, args);                                        \
  }

}  // namespace toran::host
