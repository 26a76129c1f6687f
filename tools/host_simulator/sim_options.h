#pragma once
// The host simulator's command line, read into what it asks for or into one message that names
// the argument at fault ("--seconds abc: not a number"). Platform-neutral: the arguments are
// UTF-8 texts; the Win32 side converts them.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host/site_config.h"

namespace toran::host_simulator {

// A key pressed in the map window at a given time of a run, as a dispatcher would press it.
struct ScriptedKey {
  double at_seconds = 0;
  int number = 0;  // the object selected first
  wchar_t key = 0;
};

// A headless run with --window opens the control window this many seconds in.
inline constexpr double kWindowOpensAfter = 1.5;

// A dispatcher's click, with real input, on a control of an object's open control window:
// the control whose text is text ("Выход 2"), or the item of its mode list of that text
// ("диспетчерское"), at a given time of a run, after the window has opened.
struct ScriptedClick {
  double at_seconds = 0;
  int number = 0;
  std::string text;  // UTF-8
};

// One frame the object's cabinet sends as its next reply, at a given time of a run.
struct ScriptedFrame {
  double at_seconds = 0;
  int number = 0;
  std::vector<std::uint8_t> bytes;
};

// The keys of the map window that act on the selected cabinet, and S, which saves the map.
inline constexpr char kScriptKeys[] = "FTCLRGHADS";

struct CommandLine {
  enum class Job { kRun, kHelp, kCheck, kDecode };
  Job job = Job::kRun;
  std::string config_path;  // run and check
  std::string out_dir = ".";
  double seconds = 0;         // headless run time; 0: live until the window is closed
  std::optional<int> window;  // the object whose control window a headless run opens
  int tile_flag = 1;
  int tick_ms = 100;
  bool texts = false;  // the 24 texts of each object with the summary
  std::vector<ScriptedKey> keys;
  std::vector<ScriptedClick> clicks;
  std::vector<ScriptedFrame> frames;
  // decode: the frame's bytes as written, and how a fresh record is commanded for ConvertToIn
  std::vector<std::string> hex;
  bool through_plugin = false;
  int mode = 0;
  std::array<bool, 3> outputs{};
};

struct ParsedCommandLine {
  CommandLine line;
  std::string error;  // empty when the line was read
};

// args without the program's name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// Every option and key, for --help and for a mistake.
std::string UsageText();

// The --window, --key, --click and --frame numbers that name no configured object, one message
// each.
std::vector<std::string> UnknownObjects(const CommandLine& line,
                                        const std::vector<host::ObjectConfig>& objects);

}  // namespace toran::host_simulator
