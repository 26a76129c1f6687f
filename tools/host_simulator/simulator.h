#pragma once
// The simulated dispatch program without its window: the objects and their cabinets, the
// plug-in's exports, the exchange loop, the map drawing, the control windows it opened, the
// exchange log and the summary. Everything runs on the user-interface thread.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/win32/plugin_library.h"
#include "host_interface/host_messages.h"
#include "tools/host_simulator/sim_options.h"
#include "host/simulated_object.h"
#include "host/exchange_round.h"
#include "host/lines.h"
#include "host/site_loader.h"

namespace toran::host_simulator {

// Posted to the map window by the lines' I/O thread: line reports wait to be taken.
inline constexpr UINT kWmLineReports = WM_APP + 1;
inline constexpr int kTileWidth = 200, kTileHeight = 50;

struct SimulatorOptions {
  std::wstring config_path;
  std::wstring out_dir = L".";
  double seconds = 0;          // headless run time; 0: live until the window is closed
  int open_window_number = 0;  // headless: the object whose control window is opened
  bool open_window = false;
  int tile_flag = 1;   // GetPicture's flag: alarms shown on the status square
  int tick_ms = 100;   // how often each object is offered a chance to send
  bool texts = false;  // the summary shows each object's 24 GetParam texts
  // Keys pressed in the map window at given times of a run, as a dispatcher would press them.
  using ScriptedKey = host_simulator::ScriptedKey;
  std::vector<ScriptedKey> keys;
  std::vector<ScriptedClick> clicks;
  std::vector<ScriptedFrame> frames;
  std::vector<std::string> config_warnings;  // the configuration's, said in the log at the start
};

// An object's configuration ready for its records: texts in Windows-1251, the schedule path
// absolute.
using PreparedObject = host::SiteObject;

// Reads and checks the configuration file (UTF-8 path) through the site's loader, with the
// plug-in's rule for a record's schedule path: at most 255 Windows-1251 characters. The
// objects are only to be run when the result is ok().
host::LoadedSite PrepareConfiguration(const std::string& path);

class Simulator {
 public:
  Simulator(SimulatorOptions options, std::vector<PreparedObject> objects);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Loads the DLL and lays out the records; false when the DLL cannot be loaded.
  bool Start(std::string* error);

  // One pass of the exchange loop: each object that may exchange is offered a chance to send.
  void Tick();
  // The window that kWmLineReports is posted to, or null (then the next tick takes them).
  void SetReportWindow(HWND window);
  // Logs what the real lines reported and hands each finished reply to ConvertToIn.
  void TakeLineReports();
  // Offers the objects of each real line that became free a send, in their turns.
  void OfferFreeLines();
  // At the end of a run: the exchanges still under way on real lines end (within their reply
  // timeouts) and are logged, so that every request sent has its outcome in the log.
  void FinishLines();
  // Whether anything the tiles show changed since the last DrawMap.
  bool MapChanged() const;
  void DrawMap(HDC map, int width, int height);
  int MapWidth() const;
  int MapHeight() const;
  // The object whose tile holds (x, y), or -1.
  int TileAt(int x, int y) const;
  RECT TileRect(std::size_t object) const;

  // A key of the dispatcher's window tells the object's cabinet: F fault, T tamper contact,
  // C a failed check, L link, R a repoll, G a garbled reply, H a short reply, A a reply from
  // another cabinet, D a late reply. Returns what was done, for the status line.
  std::string Tell(std::size_t object, wchar_t key);
  // The cabinet answers its next request with these bytes.
  void SendFrame(std::size_t object, const std::vector<std::uint8_t>& frame);

  HWND OpenControlWindow(std::size_t object, HWND host);
  void ControlWindowClosed(HWND window);
  // Sends WM_FORM_CLOSED to every open control window; each answers when it has closed.
  void CloseControlWindows();
  const std::vector<HWND>& control_windows() const { return control_windows_; }
  // The object's open control window, or null.
  HWND ControlWindowOf(std::size_t object) const;

  std::size_t size() const { return objects_.size(); }
  const host::SimulatedObject& object(std::size_t i) const { return *objects_[i]; }
  const host::PluginLibrary& plugin() const { return plugin_; }
  const SimulatorOptions& options() const { return options_; }

  // Logs what the control windows wrote into the records since the last look; the host calls
  // it after every message it dispatches.
  void NoteWindowWrites();

  void Log(const std::string& line);
  void LogEvent(const std::string& object, const std::string& what);
  // One human line per object, then the counts; machine lines "object=N key=value ...", every word a key=value
  std::string Summary(bool machine) const;

 private:
  // Real lines (simulator_lines.cpp): objects whose cabinet is on a serial port or a TCP line.
  void StartLines();
  bool OnRealLine(std::size_t index) const { return line_of_[index] >= 0; }
  bool LineBusy(std::size_t index) const;
  // The line's objects offered a send in their turns; the line then watched until it is free
  // for the next one.
  void OfferLine(std::size_t line);
  std::vector<double> Shown() const;

  SimulatorOptions options_;
  std::vector<PreparedObject> prepared_;
  host::PluginLibrary plugin_;
  std::vector<std::unique_ptr<toran::host::SimulatedObject>> objects_;
  std::vector<std::array<int, 2>> positions_;
  std::vector<HWND> control_windows_;
  std::vector<std::size_t> control_window_objects_;  // the object of each, in the same order
  std::vector<double> drawn_;                        // what the map showed when it was last drawn
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> log_{nullptr, &std::fclose};
  std::vector<int> line_of_;  // per object: its real line in lines_, or -1 for the emulator
  host::LineTurns turns_;     // the objects of each real line
  bool finished_ = false;     // FinishLines was called: no more offers of a free line
  std::atomic<HWND> report_window_{nullptr};  // read on the lines' I/O thread
  std::unique_ptr<toran::host::Lines> lines_;  // after log_: its thread stops before the log closes
  // The exchange loop shared with every host program: offers, requests, replies and the log.
  host::ExchangeRound round_;
};

}  // namespace toran::host_simulator
