#pragma once
// Readable text in a Windows console. The tools write UTF-8; a console shows the bytes it is
// given through its output code page (866 or 1251 for a Russian user), and Wine's C runtime
// turns every byte written to a console into a character of its own, so Russian comes out as
// mojibake either way. While a Utf8Console lives, what the program writes to standard output
// and standard error through the C runtime (printf, fputs, ...) reaches a console as the text it
// is: it passes through a pipe whose reader hands it to the console in UTF-16 (WriteConsoleW).
// A stream that goes to a file or a pipe is left alone and gets the UTF-8 bytes unchanged. The
// console itself is not changed (its code page stays), so nothing is left behind when the
// program ends, however it ends. Elsewhere than Windows it does nothing: a terminal takes UTF-8.
//
// One of them at the top of main, before anything is written:
//   int main(int argc, char** argv) {
//     const host::Utf8Console console;
#include <memory>

namespace toran::host {

class Utf8Console {
 public:
  Utf8Console();
  // Everything written before it is on the console when it returns; the streams are the
  // program's own again.
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  struct Relay;
  std::unique_ptr<Relay> relay_;  // null when no stream goes to a console
};

}  // namespace toran::host
