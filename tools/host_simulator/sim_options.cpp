/*
 * Turns the argument list into a CommandLine or one message, and later compares the object numbers
 * in it with the configured ones. ParseCommandLine builds a Reader for a single pass: a leading
 * "decode" selects the decode options, anything else the run options, and a handler that takes a
 * value moves the shared index onto it. Results collect in line_ and the first mistake in error_,
 * which ends the loop. Finish then checks what no single argument can show. UnknownObjects stands
 * apart because it needs the objects of the configuration whose path was read here.
 */
#include "tools/host_simulator/sim_options.h"

#include <cmath>
#include <cstring>
#include <set>

#include "host/frame_decode.h"
#include "host/whole_number.h"
#include "tools/host_simulator/sim_texts.h"

namespace toran::host_simulator {
namespace {


// %g keeps six significant digits and drops trailing zeros: 1.5 gives "1.5", 4.0 gives "4",
// 12345.67 gives "12345.7". The times in messages can therefore look different from what was
// typed.
std::string Text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Reads the arguments one by one; the first mistake ends the reading with its message.
class Reader {
 public:
  explicit Reader(const std::vector<std::string>& args) : args_(args) {}

  // "decode" counts as the job only in first place; after another argument it is taken as a
  // configuration path. The line is returned on a mistake too, holding what was read before it.
  ParsedCommandLine Read() {
    std::size_t i = 0;
    if (!args_.empty() && args_[0] == "decode") {
      line_.job = CommandLine::Job::kDecode;
      i = 1;
    }
    // The handlers get i by reference and leave it on the value they used, so ++i lands on the
    // next option. With "--tick 50 a.ini", i is 0 for --tick, Value moves it to 1, and the next
    // round reads a.ini at 2.
    for (; i < args_.size() && error_.empty(); ++i) {
      const std::string& a = args_[i];
      if (a == "--help" || a == "-h" || a == "/?") {
        line_.job = CommandLine::Job::kHelp;
        // Leaves before Finish, so --help needs no configuration file. A mistake earlier in the
        // line still wins, because it has already ended the loop.
        return {line_, {}};
      }
      if (line_.job == CommandLine::Job::kDecode)
        Decode(a, i);
      else
        Run(a, i);
    }
    // Skipped after a mistake, so that a missing configuration does not replace the message about
    // the argument at fault.
    if (error_.empty()) Finish();
    return {line_, error_};
  }

 private:
  // The value after option a at i, or nothing (and the message) when there is none.
  const std::string* Value(const std::string& a, std::size_t& i, const std::string& what) {
    // A following "--" argument is refused as a value, so "--out --texts" reports the missing
    // folder and does not swallow --texts. A single dash passes, which "--window -5" needs.
    if (i + 1 >= args_.size() || args_[i + 1].starts_with("--")) {
      error_ = Say(SimText::kNeedsValue, {a, what});
      return nullptr;
    }
    // Points into args_, so it stays valid as long as the caller's vector does.
    return &args_[++i];
  }

  // An empty result comes with error_ already set, so callers just skip their assignment. The text
  // what serves twice: as the hint when the value is missing and as the allowed range when it is
  // outside. "--tick 5" parses as 5, fails against 10 to 10000 and is reported with the text of
  // kWhatTick.
  std::optional<double> Ranged(const std::string& a, std::size_t& i, double low, double high,
                               bool whole, SimText what) {
    const std::string* v = Value(a, i, Say(what));
    if (v == nullptr) return std::nullopt;
    std::optional<double> n;
    if (!whole)
      n = host::ParseFinite(*v);
    else if (const auto w = host::ParseWhole(*v))
      n = static_cast<double>(*w);
    if (!n) {
      error_ = Say(whole ? SimText::kNotWholeNumber : SimText::kNotNumber, {a, *v});
      return std::nullopt;
    }
    // Written as a negated "inside" test, so a value that compares false with everything, as NaN
    // does, would be refused as well.
    if (!(*n >= low && *n <= high)) {
      error_ = Say(SimText::kOutOfRange, {a, *v, Say(what)});
      return std::nullopt;
    }
    return n;
  }

  // The order of the branches matters: known options first, then anything else with a dash as
  // unknown, and what remains is the configuration path. --key, --frame and --click add to their
  // lists when repeated; for the options with a single value the last one stands, so "--tick 50
  // --tick 200" leaves 200.
  void Run(const std::string& a, std::size_t& i) {
    if (a == "--out") {
      if (const std::string* v = Value(a, i, Say(SimText::kWhatFolder))) line_.out_dir = *v;
    } else if (a == "--seconds") {
      // The lower limit keeps 0 out, because seconds == 0 is how the line says that the run is
      // live and has no end time.
      if (const auto v = Ranged(a, i, 0.1, 86400, false, SimText::kWhatSeconds))
        line_.seconds = *v;
    } else if (a == "--window") {
      // The limits are those of a signed 16-bit number, and the value was read as whole, so the
      // cast to int loses nothing.
      if (const auto v = Ranged(a, i, -32768, 32767, true, SimText::kWhatObjectNumber))
        line_.window = static_cast<int>(*v);
    } else if (a == "--tile-flag") {
      if (const auto v = Ranged(a, i, 0, 1, true, SimText::kWhatTileFlag)) line_.tile_flag = static_cast<int>(*v);
    } else if (a == "--tick") {
      if (const auto v = Ranged(a, i, 10, 10000, true, SimText::kWhatTick))
        line_.tick_ms = static_cast<int>(*v);
    } else if (a == "--key") {
      if (const std::string* v = Value(a, i, "SECONDS:NUMBER:KEY")) Key(*v);
    } else if (a == "--frame") {
      if (const std::string* v = Value(a, i, "SECONDS:NUMBER:HEX")) Frame(*v);
    } else if (a == "--click") {
      if (const std::string* v = Value(a, i, "SECONDS:NUMBER:TEXT")) Click(*v);
    } else if (a == "--texts") {
      line_.texts = true;
    } else if (a == "--check") {
      line_.job = CommandLine::Job::kCheck;
    } else if (a.starts_with("-")) {
      error_ = Say(SimText::kUnknownOption, {a});
    } else if (!line_.config_path.empty()) {
      error_ = Say(SimText::kSecondConfiguration, {a, line_.config_path});
    } else {
      line_.config_path = a;
    }
  }

  // SECONDS:NUMBER:KEY, e.g. 3.5:2:T.
  void Key(const std::string& v) {
    // For "3.5:2:T" first is 3 and second is 5, which gives "3.5", "2" (5 - 3 - 1 = 1 character)
    // and "T". Without a first colon, second is npos too, so one test covers both. Unlike
    // SplitTimed, this tells the user which of the three parts is wrong.
    const auto first = v.find(':'),
               second = first == std::string::npos ? first : v.find(':', first + 1);
    if (second == std::string::npos) {
      error_ = Say(SimText::kKeyNotForm, {v});
      return;
    }
    const auto at = host::ParseFinite(v.substr(0, first));
    const auto number = host::ParseWhole(v.substr(first + 1, second - first - 1));
    const std::string key = v.substr(second + 1);
    // The tests run from left to right, so the push at the end sees a time and a number that exist
    // and are in range. strchr also finds the terminating zero of kScriptKeys, hence the separate
    // test for '\0'. Case counts: "T" is a key, "t" is not.
    if (!at || !(*at >= 0 && *at <= 86400))
      error_ = Say(SimText::kKeyBadTime, {v});
    else if (!number || *number < -32768 || *number > 32767)
      error_ = Say(SimText::kKeyBadNumber, {v});
    else if (key.size() != 1 || std::strchr(kScriptKeys, key[0]) == nullptr || key[0] == '\0')
      error_ = Say(SimText::kKeyBadKey, {v});
    else
      line_.keys.push_back({*at, static_cast<int>(*number), static_cast<wchar_t>(key[0])});
  }

  // SECONDS:NUMBER:REST of a timed action: the time (0 to 86400 s), the object number (16 bits)
  // and what follows the second colon; nothing when it is not of that form.
  struct TimedAction {
    double at;
    int number;
    std::string rest;
  };
  // Splits at the first two colons only, so "4:3:a:b" leaves "a:b" as the rest. The rest may be
  // empty; the callers decide what that means.
  static std::optional<TimedAction> SplitTimed(const std::string& v) {
    const auto first = v.find(':');
    const auto second = first == std::string::npos ? first : v.find(':', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const auto at = host::ParseFinite(v.substr(0, first));
    const auto number = host::ParseWhole(v.substr(first + 1, second - first - 1));
    if (!at || !number || !(*at >= 0 && *at <= 86400) || *number < -32768 || *number > 32767)
      return std::nullopt;
    return TimedAction{*at, static_cast<int>(*number), v.substr(second + 1)};
  }

  // SECONDS:NUMBER:HEX, e.g. 4:3:13 00 05 00 00 22 ...
  void Frame(const std::string& v) {
    const auto action = SplitTimed(v);
    if (!action) {
      error_ = Say(SimText::kFrameNotForm, {v});
      return;
    }
    // The hex is read while the command line is, so a mistyped byte shows before anything starts;
    // the reader's own reason is put after the option and its value.
    const host::HexInput in = host::ReadHex({action->rest});
    if (!in.error.empty())
      error_ = "--frame " + v + ": " + in.error;
    else
      line_.frames.push_back({action->at, action->number, in.bytes});
  }

  // SECONDS:NUMBER:TEXT, e.g. 4:3:Выход 2.
  void Click(const std::string& v) {
    // The time must be later than the opening of the window, not equal to it: 1.5 is refused, 1.6
    // is taken. Whether the object is the one --window names is left to UnknownObjects, because
    // --window may still follow on the line.
    const auto action = SplitTimed(v);
    if (!action || action->rest.empty())
      error_ = Say(SimText::kClickNotForm, {v});
    else if (action->at <= kWindowOpensAfter)
      error_ = Say(SimText::kClickTooEarly, {v, Text(kWindowOpensAfter)});
    else
      line_.clicks.push_back({action->at, action->number, action->rest});
  }

  // Whatever does not begin with "--" is kept as a piece of hex, in the order given and unchecked
  // here, so a frame may be spread over many arguments.
  void Decode(const std::string& a, std::size_t& i) {
    if (a == "--through-plugin") {
      line_.through_plugin = true;
    } else if (a == "--mode") {
      if (const auto v = Ranged(a, i, 0, 3, true, SimText::kWhatMode))
        line_.mode = static_cast<int>(*v);
    } else if (a == "--outputs") {
      const std::string* v = Value(a, i, Say(SimText::kWhatOutputs));
      if (v == nullptr) return;
      // The length test must come with the digit test, because the loop below reads exactly three
      // characters. "101" sets the outputs to true, false, true.
      if (v->size() != 3 || v->find_first_not_of("01") != std::string::npos)
        error_ = Say(SimText::kOutputsNotForm, {*v});
      else
        for (std::size_t k = 0; k < 3; ++k) line_.outputs[k] = (*v)[k] == '1';
    } else if (a.starts_with("--")) {
      error_ = Say(SimText::kUnknownDecodeOption, {a});
    } else {
      line_.hex.push_back(a);
    }
  }

  // Runs after the last argument, since the job and the path may come in either order: "--check
  // a.ini" and "a.ini --check" mean the same. The run and the check both need a path; decode needs
  // at least one piece of hex.
  void Finish() {
    using Job = CommandLine::Job;
    if (line_.job == Job::kDecode && line_.hex.empty())
      error_ = Say(SimText::kDecodeNoBytes);
    else if (line_.job != Job::kDecode && line_.config_path.empty())
      error_ = Say(SimText::kNoConfiguration);
  }

  // A reference, so the arguments must outlive the reader; ParseCommandLine uses it up within one
  // statement.
  const std::vector<std::string>& args_;
  CommandLine line_;
  // Empty means no mistake so far. It is both the result and the condition that keeps Read's loop
  // going.
  std::string error_;
};

}  // namespace

// Look at error before using line: after a mistake the line is only partly filled, with defaults
// for the rest.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  return Reader(args).Read();
}

std::string UsageText() {
  return Say(SimText::kUsage);
}

// Does not stop at the first mismatch, so the user sees them together: the window first, then
// keys, frames and clicks, each group in command-line order.
std::vector<std::string> UnknownObjects(const CommandLine& line,
                                        const std::vector<host::ObjectConfig>& objects) {
  std::set<int> numbers;
  for (const host::ObjectConfig& o : objects) numbers.insert(o.number);
  std::vector<std::string> out;
  if (line.window && numbers.count(*line.window) == 0)
    out.push_back(Say(SimText::kWindowNoObject, {std::to_string(*line.window)}));
  // The key goes back to char without loss, because Key took it from a single char found in
  // kScriptKeys.
  for (const ScriptedKey& k : line.keys)
    if (numbers.count(k.number) == 0)
      out.push_back(Say(SimText::kKeyNoObject,
                        {Text(k.at_seconds) + ":" + std::to_string(k.number) + ":" +
                             static_cast<char>(k.key),
                         std::to_string(k.number)}));
  // The message shows "..." for the bytes: the time and the number are enough to find the option,
  // and a frame can be long.
  for (const ScriptedFrame& f : line.frames)
    if (numbers.count(f.number) == 0)
      out.push_back(Say(SimText::kFrameNoObject,
                        {Text(f.at_seconds) + ":" + std::to_string(f.number) + ":...",
                         std::to_string(f.number)}));
  // Stricter than for keys and frames: the object must exist and also be the one --window opens.
  // With --window 3, a click for object 4 is reported even if 4 is configured, and without
  // --window every click is.
  for (const ScriptedClick& c : line.clicks)
    if (numbers.count(c.number) == 0 || !line.window || *line.window != c.number)
      out.push_back(Say(SimText::kClickNeedsWindow,
                        {Text(c.at_seconds) + ":" + std::to_string(c.number) + ":" + c.text,
                         std::to_string(c.number)}));
  return out;
}

}  // namespace toran::host_simulator
