#pragma once
// One vocabulary for what is wrong in a site's configuration: each mistake (or warning) is one
// value, where it is (the file, its line) and what it is (a message id of the host's catalogue,
// host_texts.h, with its arguments), and Message() is the one place that says it in the user's
// language. Every program that reads the file collects into one ConfigMistakes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_texts.h"

namespace toran::host {

// An argument of a mistake: a text as the file or the system gives it (a key, a value, a path,
// the system's reason), or a text of the catalogue said in the mistake's language.
struct MistakeArg {
  MistakeArg(std::string_view written) : text(written) {}
  MistakeArg(const std::string& written) : text(written) {}
  MistakeArg(const char* written) : text(written) {}
  MistakeArg(HostText catalogue_text) : id(catalogue_text), said(true) {}
  MistakeArg(int number) : text(std::to_string(number)) {}
  MistakeArg(long long number) : text(std::to_string(number)) {}
  MistakeArg(std::size_t number) : text(std::to_string(number)) {}
  std::string text;
  HostText id = HostText::kCount;
  bool said = false;  // id, not text
  bool operator==(const MistakeArg&) const = default;
};

struct ConfigError {
  std::string file;
  int line = 0;  // 0: the file as a whole
  HostText what = HostText::kCount;
  std::vector<MistakeArg> args;
  bool operator==(const ConfigError&) const = default;

  std::string Message() const;        // in the user's language
  std::string MessageIn(Language language) const;
  std::string Text() const;           // "file:line: message"
};

// Where a program's reading of the file puts what it finds.
class ConfigMistakes {
 public:
  explicit ConfigMistakes(std::string file = {}) : file_(std::move(file)) {}
  const std::string& file() const { return file_; }

  void Error(int line, HostText what, std::vector<MistakeArg> args = {});
  // What does not stop a program but should be known: said by --check and in the log.
  void Warning(int line, HostText what, std::vector<MistakeArg> args = {});

  bool has_errors() const { return !errors_.empty(); }
  // In the order of their lines (stable: the order found within a line).
  std::vector<ConfigError> errors() const;
  std::vector<ConfigError> warnings() const;
  // Another collector's findings (a parser run on its own), kept with these.
  void Take(const ConfigMistakes& other);

 private:
  std::string file_;
  std::vector<ConfigError> errors_, warnings_;
};

// Every error as "file:line: message", in the order of their lines: all of them.
std::vector<std::string> ErrorLines(std::vector<ConfigError> errors);
// Every warning as "file:line: warning: message".
std::vector<std::string> WarningLines(std::vector<ConfigError> warnings);

}  // namespace toran::host
