/*
 * Runs a configured site against the plug-in DLL: it holds the objects with their records and
 * cabinets, offers them sends, draws the map and reports the outcome. Start comes first, because
 * it opens the log, loads the DLL and builds the objects that other methods index. Tick then
 * drives the exchange, after noting what control windows wrote and taking the reports of the real
 * lines. The records are the shared state: the exports and windows work on them, and DrawMap and
 * Summary read them. prepared_, objects_ and positions_ share one index, which callers use to name
 * a tile, a cabinet or a control window.
 */
#include "tools/host_simulator/simulator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "cabinet/cabinet_keys.h"
#include "device/catalogue.h"
#include "exchange/schedule_file.h"
#include "host/exchange_log.h"
#include "host/frame_decode.h"
#include "host/host_colour.h"
#include "host/param_text_list.h"
#include "host/record_changes.h"
#include "host/text_codes.h"
#include "host/win32/load_failure.h"
#include "platform/clock.h"
#include "platform/last_error.h"
#include "platform/win32/system_message.h"
#include "platform/win32/unique_handle.h"
#include "tools/host_simulator/sim_texts.h"

namespace toran::host_simulator {

using namespace toran::host;
using namespace toran::exchange;

namespace {

namespace fs = std::filesystem;

// Only exactly 1 and 0 count as states; any other value gives a dash. 1, 0 and -1 make "10-".
std::string States(double a, double b, double c) {
  const auto s = [](double v) { return v == 1.0 ? '1' : v == 0.0 ? '0' : '-'; };
  return std::string{s(a), s(b), s(c)};
}

// Depends on the indices from piInA to piOutC2 being consecutive and holding the checks and
// nothing else; a parameter inserted between them would be counted too.
int CheckAlarms(const TObjectRec& record) {
  int n = 0;
  for (int i = device::piInA; i <= device::piOutC2; ++i) n += Param(record, i).Alarm != 0 ? 1 : 0;
  return n;
}

// %g prints whole values without a decimal point, so a mode held as 2.0 reads "2" in the log and
// the summary.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The alarms the records hold, as the summary file counts them: fault, tamper, the checks.
std::string AlarmsText(const TObjectRec& record) {
  // Builds a comma-separated list; the separator goes before an item when something is already
  // there, so a single alarm has no stray comma.
  std::string out;
  const auto add = [&](const std::string& what) { out += (out.empty() ? "" : ", ") + what; };
  if (Param(record, device::piFault).Alarm != 0) add(Say(SimText::kAlarmFault));
  if (Param(record, device::piTamper).Alarm != 0) add(Say(SimText::kAlarmTamper));
  // The + 2 steps over the first two characters of the parameter's name, so the text shows the
  // rest of it.
  for (int i = device::piInA; i <= device::piOutC2; ++i)
    if (Param(record, i).Alarm != 0)
      add(Say(SimText::kAlarmCheck, {toran::host::ParamName(i) + 2}));
  return out.empty() ? Say(SimText::kNoAlarms) : Say(SimText::kAlarms, {out});
}

// The order of the four numbers is that of {1} to {4} in kSummaryCounts. It serves an object's own
// counts and the total alike.
std::string Counts(int requests, int taken, int refused, int unanswered) {
  return Say(SimText::kSummaryCounts, {std::to_string(requests), std::to_string(taken),
                                       std::to_string(refused), std::to_string(unanswered)});
}

}  // namespace

host::LoadedSite PrepareConfiguration(const std::string& path) {
  static constexpr std::string_view kSections[] = {"object"};
  host::SiteReading reading;
  reading.sections = kSections;
  // A ShortString keeps its length in one byte, which limits it to 255. The limit is meant for
  // Windows-1251, where a Cyrillic letter takes one byte, while in UTF-8 it takes two.
  reading.paths = {host::RecordPathForm::kWin1251, 255};  // the plug-in's ShortString
  return host::LoadSite(path, reading);
}

// round_ is given the exports before the DLL is loaded, so it must not be used until Start has
// succeeded. Its log callback captures this, so the simulator has to stay at one address for its
// whole life.
Simulator::Simulator(SimulatorOptions options, std::vector<PreparedObject> objects)
    : options_(std::move(options)),
      prepared_(std::move(objects)),
      round_(plugin_.exports(), &platform::LogTimeNow,
             [this](const std::string& line) { Log(line); },
             {&platform::ClearLastError, &platform::LastErrorText}) {}

// The windows close first, while the records they work on, the DLL that made them and the log are
// all still there.
Simulator::~Simulator() {
  CloseControlWindows();
  lines_.reset();  // its thread stops before the objects go
}

// A log that cannot be opened or a DLL that does not load ends the start with a message in *error
// and no objects built. A missing export does not: it is logged, and the code that needs it tests
// the pointer before the call.
bool Simulator::Start(std::string* error) {
  const fs::path log_path = fs::path(options_.out_dir) / L"exchange_log.txt";
  // "w" empties the log of an earlier run in the same folder. The log opens before the DLL is
  // loaded, so that the missing exports and the configuration's warnings can be written to it.
  log_.reset(_wfopen(log_path.wstring().c_str(), L"w"));
  // _doserrno holds the Windows error code behind the failed open, which is what SystemErrorText
  // takes; errno is numbered differently.
  if (!log_) {
    *error = toran::host::WideToUtf8(log_path.wstring()) + ": cannot write the exchange log: " +
             toran::platform::SystemErrorText(static_cast<DWORD>(_doserrno));
    return false;
  }
  DWORD code = 0;
  if (!plugin_.Load(&code)) {
    *error = toran::host::LoadFailureText(code);
    return false;
  }
  for (const std::string& name : plugin_.missing())
    LogEvent("host", "the DLL has no export " + name + ": what needs it is left out");
  for (const std::string& warning : options_.config_warnings) LogEvent("host", warning);

  // The loop below runs to kParamCount, which must not exceed these 24 places. Without
  // GetParamDescription the captions stay empty.
  std::string captions[24];
  if (plugin_.exports().GetParamDescription != nullptr)
    for (int i = 0; i < toran::device::kParamCount; ++i)
      captions[i] = plugin_.exports().GetParamDescription(0, i);
  // Each round adds one entry to objects_ and one to positions_, which keeps the indices equal.
  // The objects are held by pointer, so they keep their addresses while the vector grows.
  for (std::size_t i = 0; i < prepared_.size(); ++i) {
    const PreparedObject& p = prepared_[i];
    objects_.push_back(std::make_unique<toran::host::SimulatedObject>(p.config, p.name,
                                                                      p.schedule_path, captions));
    // Objects without a position fill two columns 320 apart in rows 70 apart, from left to right.
    // Object 3 gets x = 16 + 320 * 1 = 336 and y = 16 + 70 * 1 = 86.
    positions_.push_back(p.config.position.value_or(
        std::array<int, 2>{16 + 320 * static_cast<int>(i % 2), 16 + 70 * static_cast<int>(i / 2)}));
    LogEvent(
        objects_.back()->label(),
        "configured: address \"" + p.config.address + "\", mode " + std::to_string(p.config.mode) +
            ", poll " + Number(p.config.poll_seconds) + " s, failure limit " +
            Number(p.config.failure_limit) +
            (p.schedule_path.empty()
                 ? ""
                 : ", schedule " + p.schedule_shown) +
            (p.config.link.kind == LineKind::kEmulator ? "" : ", line " + p.config.link.Text()));
  }
  StartLines();
  return true;
}

void Simulator::Tick() {
  NoteWindowWrites();  // so that nothing a window wrote is taken for an export's doing
  TakeLineReports();
  // In the objects' order; the objects of a real line in their turns on it, when its first
  // object comes.
  std::vector<bool> offered(turns_.lines(), false);
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    if (!OnRealLine(i)) {
      round_.Offer(*objects_[i], static_cast<int>(i), nullptr, -1);
      continue;
    }
    const auto line = static_cast<std::size_t>(line_of_[i]);
    if (!offered[line]) OfferLine(line);
    offered[line] = true;
  }
}

// Goes through every object, with or without an open window, so a write made just before a window
// closed is still noted at the next tick.
void Simulator::NoteWindowWrites() {
  for (auto& object : objects_) round_.LogConclusion(*object, "control window", "wrote", false);
}

// Flattens what the map depends on into one list: for each object six values, the alarms of the
// checks, then the tamper alarm. The number and order per object are fixed, so two lists can be
// compared place by place. A state that the tile begins to show must be added here, or its change
// will not cause a redraw.
std::vector<double> Simulator::Shown() const {
  std::vector<double> shown;
  for (const auto& o : objects_) {
    for (const int i : {device::piFault, device::piMode, device::piOut1, device::piOut2,
                        device::piOut3, device::piSetMode})
      shown.push_back(o->Value(i));
    for (int i = device::piInA; i <= device::piOutC2; ++i)
      shown.push_back(Param(*o->record(), i).Alarm);
    shown.push_back(Param(*o->record(), device::piTamper).Alarm);
  }
  return shown;
}

// Compares the records with the list that the last DrawMap kept. Before the first drawing that
// list is empty, so a map with at least one object counts as changed.
bool Simulator::MapChanged() const {
  return Shown() != drawn_;
}

// The rightmost tile's edge plus a margin of 16, but at least 640, so a site with few objects or
// none still gets a usable map. MapHeight does the same downwards from 200.
int Simulator::MapWidth() const {
  int w = 640;
  for (const auto& p : positions_) w = std::max(w, p[0] + kTileWidth + 16);
  return w;
}

int Simulator::MapHeight() const {
  int h = 200;
  for (const auto& p : positions_) h = std::max(h, p[1] + kTileHeight + 16);
  return h;
}

// The right and bottom edges lie one pixel outside the tile, as Win32 expects of a RECT. The index
// is not checked.
RECT Simulator::TileRect(std::size_t i) const {
  const auto& p = positions_[i];
  return {p[0], p[1], p[0] + kTileWidth, p[1] + kTileHeight};
}

// Left and top belong to the tile, right and bottom do not, so a point on the border of two
// touching tiles hits just one. Where tiles overlap, the lower index is found; -1 means the bare
// ground.
int Simulator::TileAt(int x, int y) const {
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    const RECT r = TileRect(i);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

// Repaints the whole bitmap, ground first and tiles over it, so nothing of the previous states
// remains. The shown values are kept in drawn_, which makes MapChanged false until a record
// changes again.
void Simulator::DrawMap(HDC map, int width, int height) {
  drawn_ = Shown();
  // The ground of the map and a few streets between the rows of cabinets.
  const platform::UniqueBrush ground(CreateSolidBrush(RGB(232, 228, 214)));
  const RECT all{0, 0, width, height};
  FillRect(map, &all, ground.get());
  const platform::UniqueBrush street(CreateSolidBrush(RGB(190, 190, 184)));
  // The streets lie at y = 8, 78, 148 and so on, 4 pixels high. The step of 70 matches the default
  // rows: the street at 78 ends at 82, just above the row that begins at 86.
  for (int y = 8; y < height; y += 70) {
    const RECT r{0, y, width, y + 4};
    FillRect(map, &r, street.get());
  }
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    const auto& p = positions_[i];
    if (plugin_.exports().GetPicture != nullptr) {
      plugin_.exports().GetPicture(objects_[i]->record(), map, p[0], p[1], options_.tile_flag);
    } else {
      // Without the tile export: a plain frame with the name, so the map is still readable.
      const std::wstring name = toran::host::Utf8ToWide(objects_[i]->label() + " (no GetPicture)");
      // Without this, TextOutW would fill a box in the background colour behind the name.
      SetBkMode(map, TRANSPARENT);
      TextOutW(map, p[0] + 2, p[1] + 2, name.c_str(), static_cast<int>(name.size()));
      const RECT r = TileRect(i);
      // A stock brush belongs to the system and needs no deletion, unlike the two brushes made
      // above.
      FrameRect(map, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
  }
  // GDI may hold drawing calls back in a batch for the thread. The flush completes them, so that
  // code reading the bitmap's memory directly finds the finished map.
  GdiFlush();
}

// Returns the line to show to the user, or an empty text when the key means nothing to the
// cabinet, in which case nothing is logged either. The range test comes before the cast to char
// because the cast would cut a wider character: the Cyrillic letter with code 1045 would become
// 21.
std::string Simulator::Tell(std::size_t index, wchar_t key) {
  toran::host::SimulatedObject& object = *objects_[index];
  if (OnRealLine(index)) {
    LogEvent(object.label(), "key " + std::string(1, static_cast<char>(key)) +
                                 ": the cabinet is on a real line, not the built-in emulator");
    return object.label() + ": on a real line; the keys tell the built-in emulator only";
  }
  const ObjectConfig& config = object.config();
  const auto done = key > 0 && key < 128
                        ? toran::cabinet::TellCabinet(object.cabinet().behaviour(), config.cabinet,
                                                      config.number, static_cast<char>(key))
                        : std::nullopt;
  if (!done) return {};
  const std::string& what = *done;
  LogEvent(object.label(), "cabinet told: " + what);
  return object.label() + ": " + what;
}

// The frame waits in the cabinet's behaviour for its next reply. There is room for one, so a
// second call before that reply replaces the first frame.
void Simulator::SendFrame(std::size_t index, const std::vector<std::uint8_t>& frame) {
  toran::host::SimulatedObject& object = *objects_[index];
  if (OnRealLine(index))
    return LogEvent(object.label(), "frame " + toran::host::HexBytes(frame) +
                                        " not sent: the cabinet is on a real line, not the "
                                        "built-in emulator");
  object.cabinet().behaviour().next_frame = frame;
  LogEvent(object.label(),
           "cabinet told: its next reply is the frame " + toran::host::HexBytes(frame));
}

// Returns nullptr, with the reason in the log, when the export is missing or opens nothing. The
// window works on the object's own record, so the object must outlive it; the destructor sees to
// that.
HWND Simulator::OpenControlWindow(std::size_t index, HWND host) {
  toran::host::SimulatedObject& object = *objects_[index];
  if (plugin_.exports().ShowModalForm == nullptr) {
    LogEvent(object.label(), "no control window: the DLL has no ShowModalForm");
    return nullptr;
  }
  HWND window = static_cast<HWND>(plugin_.exports().ShowModalForm(host, object.record()));
  if (window == nullptr) {
    LogEvent(object.label(), "ShowModalForm opened no window");
    return nullptr;
  }
  // These two lists run in step: place n of one holds the window, place n of the other its object.
  // Whatever changes one must change the other.
  control_windows_.push_back(window);
  control_window_objects_.push_back(index);
  LogEvent(object.label(), "control window opened");
  return window;
}

// With windows A, B, C for objects 0, 4, 2, closing B removes place 1 from both lists and leaves
// A, C with 0, 2. The place and the object are taken before the erasures, which make the iterator
// and the old places invalid. An unknown window is logged and changes nothing.
void Simulator::ControlWindowClosed(HWND window) {
  const auto it = std::find(control_windows_.begin(), control_windows_.end(), window);
  if (it == control_windows_.end()) {
    LogEvent("host", "WM_FORM_CLOSED from a window the host did not open");
    return;
  }
  const auto at = it - control_windows_.begin();
  const std::size_t object = control_window_objects_[static_cast<std::size_t>(at)];
  control_window_objects_.erase(control_window_objects_.begin() + at);
  control_windows_.erase(it);
  LogEvent(objects_[object]->label(), "control window closed (WM_FORM_CLOSED)");
}

// Gives the window opened first if an object has several, and nullptr if it has none.
HWND Simulator::ControlWindowOf(std::size_t object) const {
  for (std::size_t i = 0; i < control_windows_.size(); ++i)
    if (control_window_objects_[i] == object) return control_windows_[i];
  return nullptr;
}

void Simulator::CloseControlWindows() {
  // Each window answers with WM_FORM_CLOSED while it closes, which takes it off the list.
  for (const HWND window : std::vector<HWND>(control_windows_)) {
    if (IsWindow(window))
      SendMessageW(window, kWmFormClosed, 0, 0);
    else
      ControlWindowClosed(window);
  }
}

// Flushing after every line hands it to the system at once, so the log is complete up to the last
// line even if a call into the DLL brings the process down. With no log open the line is dropped.
void Simulator::Log(const std::string& line) {
  if (!log_) return;
  std::fputs(line.c_str(), log_.get());
  std::fputc('\n', log_.get());
  std::fflush(log_.get());
}

void Simulator::LogEvent(const std::string& object, const std::string& what) {
  Log(platform::LogTimeNow() + "  " + object + "  event | " + what);
}

// Builds either the key=value lines for programs or the sentences for the user from the same
// records and counts. The machine form prints plain numbers, so it depends neither on the language
// nor on GetParamString.
std::string Simulator::Summary(bool machine) const {
  std::string out;
  // Lets the DLL put a value into words, as Windows-1251 converted to UTF-8; without the export
  // the bare number stands in.
  const auto text = [&](int index, double v) -> std::string {
    if (plugin_.exports().GetParamString == nullptr) return Number(v);
    return toran::host::Win1251ToUtf8(plugin_.exports().GetParamString(0, index, v));
  };
  int requests = 0, taken = 0, refused = 0, unanswered = 0;
  // The reference matters: further down the object's index is worked out as the distance of &o
  // from the start of objects_, so the third object gives 2. A copy would have an address outside
  // the vector.
  for (const auto& o : objects_) {
    const LineCounts& c = o->counts();
    requests += c.requests, taken += c.taken, refused += c.refused, unanswered += c.unanswered;
    const cabinet::CabinetState& cab = o->cabinet().state();
    const std::string set_outputs = States(o->Value(device::piSetOut1), o->Value(device::piSetOut2),
                                           o->Value(device::piSetOut3));
    const std::string outputs =
        States(o->Value(device::piOut1), o->Value(device::piOut2), o->Value(device::piOut3));
    // A cabinet on a real line is not seen from here.
    const bool real = OnRealLine(static_cast<std::size_t>(&o - objects_.data()));
    const std::string cabinet_outputs =
        real ? "---" : States(cab.outputs[0], cab.outputs[1], cab.outputs[2]);
    // A cabinet on a real line has "-" for its mode and "---" for its outputs, so the fields stay
    // in place and their number does not vary.
    if (machine) {
      out += "object=" + std::to_string(o->config().number) +
             " set_mode=" + Number(o->Value(device::piSetMode)) + " set_outputs=" + set_outputs +
             " mode=" + Number(o->Value(device::piMode)) + " outputs=" + outputs +
             " cabinet_mode=" + (real ? "-" : std::to_string(cab.mode)) +
             " cabinet_outputs=" + cabinet_outputs + " fault=" + Number(o->Value(device::piFault)) +
             " fault_alarm=" + std::to_string(Param(*o->record(), device::piFault).Alarm) +
             " tamper_alarm=" + std::to_string(Param(*o->record(), device::piTamper).Alarm) +
             " check_alarms=" + std::to_string(CheckAlarms(*o->record())) +
             " link_failures=" + Number(o->Value(device::piLinkFailures)) +
             " requests=" + std::to_string(c.requests) + " taken=" + std::to_string(c.taken) +
             " refused=" + std::to_string(c.refused) +
             " unanswered=" + std::to_string(c.unanswered) +
             " " + toran::host::HostColourWords("mode", o->record()->ModeColor) + "\n";
      if (options_.texts && plugin_.exports().GetParam != nullptr) {
        // One line of the object's 24 texts, as the host's parameter list shows them.
        out += "texts " + std::to_string(o->config().number) + ":";
        // Gives "texts 3: a | b | c" for object 3: a space before the first text and " | " before
        // the others. If GetParam is missing, the whole line is left out.
        for (int i = 0; i < toran::device::kParamCount; ++i)
          out.append(i == 0 ? " " : " | ")
              .append(toran::host::Win1251ToUtf8(plugin_.exports().GetParam(o->record(), 0, i)));
        out += "\n";
      }
    } else {
      out += Say(SimText::kSummaryObject,
                 {o->label(), text(device::piMode, o->Value(device::piMode)), outputs, set_outputs,
                  cabinet_outputs, text(device::piFault, o->Value(device::piFault)),
                  AlarmsText(*o->record()), Counts(c.requests, c.taken, c.refused, c.unanswered)}) +
             "\n";
      if (options_.texts) out += toran::host::ParamTextList(plugin_.exports(), o->record(), "    ");
    }
  }
  // The totals are added up in both forms but printed only for the user; a program can sum the
  // objects' lines itself.
  if (!machine)
    out += Say(SimText::kSummaryInAll, {Counts(requests, taken, refused, unanswered)}) + "\n";
  // Names the missing exports in both forms, because they explain values shown as bare numbers and
  // texts that are absent.
  for (const std::string& name : plugin_.missing())
    out += (machine ? "missing_export=" + name : Say(SimText::kSummaryNoExport, {name})) + "\n";
  return out;
}

}  // namespace toran::host_simulator
