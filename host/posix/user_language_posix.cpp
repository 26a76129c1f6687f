/*
 * Chooses the user's language from the environment: an accepted TORAN_LANGUAGE wins over the
 * locale variables, and an unset variable counts as empty.
 */
#include <cstdlib>

#include "host/language.h"

namespace toran::host {
namespace {

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

Language UserLanguage() {
  if (const auto forced = LanguageOfOverride(Variable("TORAN_LANGUAGE"))) return *forced;
  return LanguageOfLocaleNames(Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG"));
}

}  // namespace toran::host
