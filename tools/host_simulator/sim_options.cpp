#include "tools/host_simulator/sim_options.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

#include "host/frame_decode.h"

namespace toran::tools {
namespace {

std::optional<double> Number(const std::string& s) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<long long> Integer(const std::string& s) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string Text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Reads the arguments one by one; the first mistake ends the reading with its message.
class Reader {
 public:
  explicit Reader(const std::vector<std::string>& args) : args_(args) {}

  ParsedCommandLine Read() {
    std::size_t i = 0;
    if (!args_.empty() && args_[0] == "decode") {
      line_.job = CommandLine::Job::kDecode;
      i = 1;
    }
    for (; i < args_.size() && error_.empty(); ++i) {
      const std::string& a = args_[i];
      if (a == "--help" || a == "-h" || a == "/?") {
        line_.job = CommandLine::Job::kHelp;
        return {line_, {}};
      }
      if (line_.job == CommandLine::Job::kDecode)
        Decode(a, i);
      else
        Run(a, i);
    }
    if (error_.empty()) Finish();
    return {line_, error_};
  }

 private:
  // The value after option a at i, or nothing (and the message) when there is none.
  const std::string* Value(const std::string& a, std::size_t& i, const char* what) {
    if (i + 1 >= args_.size() || args_[i + 1].starts_with("--")) {
      error_ = a + ": needs a value (" + what + ")";
      return nullptr;
    }
    return &args_[++i];
  }

  std::optional<double> Ranged(const std::string& a, std::size_t& i, double low, double high,
                               bool whole, const char* what) {
    const std::string* v = Value(a, i, what);
    if (v == nullptr) return std::nullopt;
    std::optional<double> n;
    if (!whole)
      n = Number(*v);
    else if (const auto w = Integer(*v))
      n = static_cast<double>(*w);
    if (!n) {
      error_ = a + " " + *v + (whole ? ": not a whole number" : ": not a number");
      return std::nullopt;
    }
    if (!(*n >= low && *n <= high)) {
      error_ = a + " " + *v + ": out of range (" + what + ")";
      return std::nullopt;
    }
    return n;
  }

  void Run(const std::string& a, std::size_t& i) {
    if (a == "--out") {
      if (const std::string* v = Value(a, i, "a folder")) line_.out_dir = *v;
    } else if (a == "--seconds") {
      if (const auto v = Ranged(a, i, 0.1, 86400, false, "seconds from 0.1 to 86400"))
        line_.seconds = *v;
    } else if (a == "--window") {
      if (const auto v = Ranged(a, i, -32768, 32767, true, "an object number, -32768 to 32767"))
        line_.window = static_cast<int>(*v);
    } else if (a == "--tile-flag") {
      if (const auto v = Ranged(a, i, 0, 1, true, "0 or 1")) line_.tile_flag = static_cast<int>(*v);
    } else if (a == "--tick") {
      if (const auto v = Ranged(a, i, 10, 10000, true, "milliseconds from 10 to 10000"))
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
      error_ = a + ": unknown option";
    } else if (!line_.config_path.empty()) {
      error_ = a + ": a second configuration (one is read: " + line_.config_path + ")";
    } else {
      line_.config_path = a;
    }
  }

  // SECONDS:NUMBER:KEY, e.g. 3.5:2:T.
  void Key(const std::string& v) {
    const auto first = v.find(':'),
               second = first == std::string::npos ? first : v.find(':', first + 1);
    if (second == std::string::npos) {
      error_ = "--key " + v + ": not SECONDS:NUMBER:KEY";
      return;
    }
    const auto at = Number(v.substr(0, first));
    const auto number = Integer(v.substr(first + 1, second - first - 1));
    const std::string key = v.substr(second + 1);
    if (!at || !(*at >= 0 && *at <= 86400))
      error_ = "--key " + v + ": the time is not seconds from 0 to 86400";
    else if (!number || *number < -32768 || *number > 32767)
      error_ = "--key " + v + ": the object number is not a whole number from -32768 to 32767";
    else if (key.size() != 1 || std::strchr(kScriptKeys, key[0]) == nullptr || key[0] == '\0')
      error_ = "--key " + v + ": the key is none of F T C L R G H A D S";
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
  static std::optional<TimedAction> SplitTimed(const std::string& v) {
    const auto first = v.find(':');
    const auto second = first == std::string::npos ? first : v.find(':', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const auto at = Number(v.substr(0, first));
    const auto number = Integer(v.substr(first + 1, second - first - 1));
    if (!at || !number || !(*at >= 0 && *at <= 86400) || *number < -32768 || *number > 32767)
      return std::nullopt;
    return TimedAction{*at, static_cast<int>(*number), v.substr(second + 1)};
  }

  // SECONDS:NUMBER:HEX, e.g. 4:3:13 00 05 00 00 22 ...
  void Frame(const std::string& v) {
    const auto action = SplitTimed(v);
    if (!action) {
      error_ = "--frame " + v + ": not SECONDS:NUMBER:HEX";
      return;
    }
    const HexInput in = ReadHex({action->rest});
    if (!in.error.empty())
      error_ = "--frame " + v + ": " + in.error;
    else
      line_.frames.push_back({action->at, action->number, in.bytes});
  }

  // SECONDS:NUMBER:TEXT, e.g. 4:3:Выход 2.
  void Click(const std::string& v) {
    const auto action = SplitTimed(v);
    if (!action || action->rest.empty())
      error_ = "--click " + v + ": not SECONDS:NUMBER:TEXT (a control's text, as Выход 2)";
    else if (action->at <= kWindowOpensAfter)
      error_ = "--click " + v + ": the control window opens " + Text(kWindowOpensAfter) +
               " s into the run; a click comes later";
    else
      line_.clicks.push_back({action->at, action->number, action->rest});
  }

  void Decode(const std::string& a, std::size_t& i) {
    if (a == "--through-plugin") {
      line_.through_plugin = true;
    } else if (a == "--mode") {
      if (const auto v = Ranged(a, i, 0, 3, true, "the commanded mode, 0 to 3"))
        line_.mode = static_cast<int>(*v);
    } else if (a == "--outputs") {
      const std::string* v = Value(a, i, "three states, as 101");
      if (v == nullptr) return;
      if (v->size() != 3 || v->find_first_not_of("01") != std::string::npos)
        error_ = "--outputs " + *v + ": not three states 0 or 1, as 101";
      else
        for (int k = 0; k < 3; ++k) line_.outputs[k] = (*v)[k] == '1';
    } else if (a.starts_with("--")) {
      error_ = a + ": unknown option of decode";
    } else {
      line_.hex.push_back(a);
    }
  }

  void Finish() {
    using Job = CommandLine::Job;
    if (line_.job == Job::kDecode && line_.hex.empty())
      error_ = "decode: no bytes given";
    else if (line_.job != Job::kDecode && line_.config_path.empty())
      error_ = "no configuration file given";
  }

  const std::vector<std::string>& args_;
  CommandLine line_;
  std::string error_;
};

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  return Reader(args).Read();
}

const char* UsageText() {
  return "usage: host_simulator CONFIG [--out DIR] [--seconds N] [--window NUMBER]\n"
         "                      [--tile-flag 0|1] [--tick MS] [--texts]\n"
         "                      [--key SECONDS:NUMBER:KEY]... [--frame SECONDS:NUMBER:HEX]...\n"
         "                      [--click SECONDS:NUMBER:TEXT]...\n"
         "       host_simulator --check CONFIG\n"
         "       host_simulator decode [--through-plugin] [--mode M] [--outputs 101] HEX...\n"
         "       host_simulator --help\n"
         "  --out DIR        where the log, the summary and the pictures go (default .)\n"
         "  --seconds N      run N seconds (0.1 to 86400) headless, then save and summarise\n"
         "  --window NUMBER  a headless run opens this object's control window after 1.5 s\n"
         "  --tile-flag 0|1  GetPicture's flag (default 1: alarms on the status square)\n"
         "  --tick MS        how often each object is offered a send (10 to 10000, default 100)\n"
         "  --texts          print the 24 GetParam texts of each object with the summary\n"
         "  --key S:N:K      press key K S seconds in, with object N selected; keys: F fault,\n"
         "                   T tamper contact, C a failed check, L link, R repoll, G garbled\n"
         "                   reply, H short reply, A reply from another cabinet, D late\n"
         "                   reply, S save the map\n"
         "  --frame S:N:HEX  object N's cabinet answers its next request S seconds in with\n"
         "                   these bytes\n"
         "  --click S:N:TEXT click, with real input, the control TEXT (as Выход 2) or the\n"
         "                   mode-list item TEXT (as диспетчерское) of object N's control\n"
         "                   window (opened by --window 1.5 s in) S seconds in; a TEXT that\n"
         "                   names nothing of the window stops the run when it opens\n"
         "  --check CONFIG   check the configuration, print each object's settings, run nothing\n"
         "  decode HEX...    a request or reply frame as hex (spaces, 0x prefixes, or a line\n"
         "                   of the exchange log); --through-plugin hands a reply to\n"
         "                   ConvertToIn on a fresh record commanded --mode M --outputs 101\n"
         "exit codes: 0 done; 1 the work failed (the DLL, the map window, the output folder);\n"
         "            2 a mistake in the command line or the configuration\n";
}

std::vector<std::string> UnknownObjects(const CommandLine& line,
                                        const std::vector<ObjectConfig>& objects) {
  std::set<int> numbers;
  for (const ObjectConfig& o : objects) numbers.insert(o.number);
  std::vector<std::string> out;
  if (line.window && numbers.count(*line.window) == 0)
    out.push_back("--window " + std::to_string(*line.window) + ": no object has this number");
  for (const ScriptedKey& k : line.keys)
    if (numbers.count(k.number) == 0)
      out.push_back("--key " + Text(k.at_seconds) + ":" + std::to_string(k.number) + ":" +
                    static_cast<char>(k.key) + ": no object has the number " +
                    std::to_string(k.number));
  for (const ScriptedFrame& f : line.frames)
    if (numbers.count(f.number) == 0)
      out.push_back("--frame " + Text(f.at_seconds) + ":" + std::to_string(f.number) +
                    ":...: no object has the number " + std::to_string(f.number));
  for (const ScriptedClick& c : line.clicks)
    if (numbers.count(c.number) == 0 || !line.window || *line.window != c.number)
      out.push_back("--click " + Text(c.at_seconds) + ":" + std::to_string(c.number) + ":" +
                    c.text + ": clicks need the object's control window open (--window " +
                    std::to_string(c.number) + ")");
  return out;
}

}  // namespace toran::tools
