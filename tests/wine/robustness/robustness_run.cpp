/*
 * Runs the cases of one seed: RunCase makes a generator for the case, lays random records in the
 * guarded slots and then picks a few weighted random calls on them. The calls share helpers: Begin
 * names the call, Call runs the export under the case's floating-point state, and the checks
 * compare what it left behind. Begin has to come before any check, since Fail builds its line from
 * the case, call number and text held in members. A failed check only adds a line to failures_; it
 * does not stop the case.
 */
#include "tests/wine/robustness/robustness_run.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "device/catalogue.h"
#include "host_interface/date_time.h"
#include "tests/wine/robustness/call_helpers.h"
#include "tests/wine/robustness/fault_watch.h"

namespace robustness {
namespace {

using namespace toran;
using namespace toran::device;

// Closing a control window costs about 2 s under Wine on an X server with no window manager
// (hiding a top-level window waits that long for the manager's answer), so only every 16384th
// case opens one, case 0 among them: the first is made before the counts are taken, since the
// first window of a process leaves the system's shared drawing objects behind.
constexpr std::uint64_t kWindowCaseEvery = 16384;

double LocalDateTime() {
  using namespace std::chrono;
  SYSTEMTIME st;
  GetLocalTime(&st);
  // The local date goes in as if it were a UTC day, so the sum keeps the wall-clock reading and no
  // zone shift is applied.
  const sys_days day = year{st.wYear} / st.wMonth / st.wDay;
  return ToDateTime(day + hours{st.wHour} + minutes{st.wMinute} + seconds{st.wSecond} +
                    milliseconds{st.wMilliseconds});
}

}  // namespace

RobustnessRun::RobustnessRun(const wine_host::PluginLibrary& dll, std::uint64_t seed,
                             bool caller_fp_states)
    : dll_(dll), seed_(seed), caller_fp_states_(caller_fp_states), maps_(MakeMapSurfaces()) {}

wine_host::CallOutcome RobustnessRun::Call(const char* name,
                                           const std::vector<std::uint32_t>& words) {
  const FARPROC fn = dll_.Export(name);
  if (!caller_fp_states_) return wine_host::CallMeasured(fn, words);
  wine_host::CallOutcome outcome;
  // The lambda fills outcome by reference, so RunUnder's own result is free to carry the
  // floating-point state found after the call.
  const wine_host::FpAfter after =
      wine_host::RunUnder(fp_state_->state, [&] { outcome = wine_host::CallMeasured(fn, words); });
  CheckFpState(after);
  return outcome;
}

void RobustnessRun::CheckFpState(const wine_host::FpAfter& after) {
  char text[160];
  // The low six bits of MXCSR are sticky exception flags, masked here and tested on their own
  // below. For a caller's 0x1F80, a returned 0x1FA0 passes this test (0x1FA0 without its flags is
  // 0x1F80) and fails the next one with flag 0x20.
  if (after.state.x87_control != after.caller.x87_control ||
      (after.state.mxcsr & ~0x3Fu) != after.caller.mxcsr) {
    std::snprintf(text, sizeof text,
                  "gave back x87 control 0x%04X and MXCSR 0x%04X for 0x%04X, 0x%04X",
                  after.state.x87_control, static_cast<unsigned>(after.state.mxcsr),
                  after.caller.x87_control, static_cast<unsigned>(after.caller.mxcsr));
    Fail(text);
  }
  if (after.x87_flags != 0 || (after.state.mxcsr & 0x3F) != 0) {
    std::snprintf(text, sizeof text,
                  "left exception flags pending: x87 status 0x%04X, MXCSR 0x%04X", after.x87_flags,
                  static_cast<unsigned>(after.state.mxcsr));
    Fail(text);
  }
}

std::vector<const GuardedSlot*> RobustnessRun::slots() const {
  std::vector<const GuardedSlot*> all = host_.slots();
  // These point at members, so the list is good only while the run lives. The host's slots stay in
  // front.
  all.insert(all.end(), {&reply_slot_, &output_slot_, &buffer_variable_slot_, &length_slot_});
  return all;
}

void RobustnessRun::RunCase(std::uint64_t case_number) {
  case_ = case_number;
  call_ = 0;
  Random random(seed_, case_number);
  // Pick draws from the generator only when caller states are on, so the same seed and case give
  // other inputs with the option off. Repeating a failure needs the same setting.
  fp_state_ =
      caller_fp_states_ ? &random.Pick(wine_host::kCallerStates) : &wine_host::kCallerStates[0];
  // Read once, before the records are laid, because LayRecords measures LastExchange from it.
  now_ = LocalDateTime();
  LayRecords(random);
  const int calls = 1 + static_cast<int>(random.Below(3));
  // The window call comes on top of the one to three others, and before them, so a window case
  // makes two to four calls.
  if (case_number % kWindowCaseEvery == 0) {
    ++call_;
    ++calls_;
    CallShowModalForm(random);
  }
  for (int c = 0; c < calls; ++c) {
    ++call_;
    ++calls_;
    // The limits are cumulative percentages: 30, 28, 12, 8, 16 and 6 in the order below. A pick of
    // 75 is past 70 and under 78, so it goes to CallGetParamString.
    const std::uint32_t pick = random.Below(100);
    if (pick < 30)
      CallConvertToOut(random);
    else if (pick < 58)
      CallConvertToIn(random);
    else if (pick < 70)
      CallGetParam(random);
    else if (pick < 78)
      CallGetParamString(random);
    else if (pick < 94)
      CallGetPicture(random);
    else
      CallDescription(random);
  }
}

void RobustnessRun::LayRecords(Random& random) {
  const Guard guard = random.Percent(65) ? Guard::After : Guard::Before;
  const int ext_links = random.Percent(70) ? 2 : static_cast<int>(random.Below(2));
  const bool noise = random.Percent(50);
  const std::uint8_t pattern = random.Byte();
  // Half of the cases fill with a fresh byte each time, the others with one repeated byte.
  host_.Lay(guard, ext_links, [&] { return noise ? random.Byte() : pattern; });

  for (int i = 0; i < kParamCount; ++i) {
    TParamRec& p = host_.param(i);
    const bool two_state = (i >= piOut1 && i <= piOutC2) || i >= piSetOut1;
    p.Value = two_state ? random.TwoState() : random.Value();
    p.Setting = random.Percent(70) ? random.Below(3) : random.Value();
    p.Alarm = random.Percent(80) ? static_cast<std::uint8_t>(random.Below(2)) : random.Byte();
  }
  static constexpr double kModes[] = {0.0, 1.0, 1.0, 1.0, 2.0, 2.0, 3.0, -1.0};
  // These values replace the ones the loop has just laid, so they must come after it. Repeats in
  // kModes are weights: 1.0 is three of the eight entries.
  host_.param(piSetMode).Value = random.Percent(85) ? random.Pick(kModes) : random.Value();
  host_.param(piMode).Value = random.Percent(85) ? random.Pick(kModes) : random.Value();
  host_.param(piLinkFailures).Value = random.Percent(80) ? random.Between(-3, 5) : random.Value();
  host_.param(piLinkFailures).Setting = random.Percent(80) ? random.Between(-1, 5) : random.Value();

  // LastExchange a few seconds, minutes or days back, 0.0, 1.0, in the future, or anything.
  static constexpr double kSpans[] = {30.0, 600.0, 3 * 86400.0};
  TPackRec& pack = host_.pack();
  switch (random.Below(6)) {
    case 0:
    case 1:
    case 2:
      // Half of the draws land here. Dates count in days, so a span of 600 with 300 drawn gives
      // 300 / 86400, five minutes back.
      pack.LastExchange =
          now_ - random.Below(static_cast<std::uint32_t>(random.Pick(kSpans))) / 86400.0;
      break;
    case 3:
      pack.LastExchange = random.Below(2);
      break;
    case 4:
      pack.LastExchange = now_ + random.Below(86400) / 86400.0;
      break;
    default:
      pack.LastExchange = random.Value();
      break;
  }
  static constexpr double kPeriods[] = {1.0 / 1440, 5.0 / 86400, 0.0, -1.0, 1.0};
  pack.PollPeriod = random.Percent(80) ? random.Pick(kPeriods) : random.Value();
  // The second chance applies only to what the first leaves: 40% are -1, 36% (60% of 60%) are 0 to
  // 1023, and 24% are any value.
  host_.ext_record().Value = random.Percent(40)   ? -1.0
                             : random.Percent(60) ? random.Between(0, 1023)
                                                  : random.Value();

  TObjectRec& object = *host_.object();
  // The address: short, up to the longest a frame holds, too long, or with no zero at all.
  std::uint8_t* address = object.Address;
  const std::uint32_t kind = random.Below(10);
  const std::size_t length = kind < 6   ? random.Below(13)
                             : kind < 8 ? random.Below(kMaxAddress + 1)
                             : kind < 9 ? kMaxAddress + 1 + random.Below(12)
                                        : 256;
  // Bytes run from 1 to 255, never 0, so the address ends exactly at length and not earlier.
  for (std::size_t i = 0; i < length; ++i)
    address[i] = static_cast<std::uint8_t>(1 + random.Below(255));
  // With length 256 the last byte written is index 255, and a zero would land past it; that case
  // is the one with no terminator.
  if (length < 256) address[length] = 0;
  object.Number = static_cast<std::int16_t>(random.Bits());

  const std::string path = SchedulePath(random);
  // Laid as a length byte followed by the characters, with no closing zero. An empty path gives a
  // length of 0 and copies nothing.
  object.ScheduleFile.bytes[0] = static_cast<std::uint8_t>(path.size());
  std::memcpy(object.ScheduleFile.bytes + 1, path.data(), path.size());
}

std::string RobustnessRun::SchedulePath(Random& random) {
  // 13 of the 20 kinds write a real file; 13 to 17 are one special path each, and 18 and 19 fall
  // to the default.
  const std::uint32_t kind = random.Below(20);
  if (kind < 13)
    return folder_.Write(static_cast<int>(random.Below(8)), RandomScheduleFile(random));
  switch (kind) {
    case 13:
      return {};
    case 14:
      return folder_.MissingFile();
    case 15:
      return folder_.folder();  // a directory
    case 16: {                  // a zero byte within the path
      std::string path = folder_.Write(0, RandomScheduleFile(random));
      // The string keeps its size, so the length byte still counts the whole path: 40 characters
      // get a zero at index 20 and a length of 40.
      path[path.size() / 2] = '\0';
      return path;
    }
    case 17: {  // 255 characters naming nothing
      // As many draws whatever the folder's length, so that a seed gives the same cases.
      std::string name(255, 'a');
      for (char& c : name) c = static_cast<char>('a' + random.Below(26));
      return (folder_.folder() + "\\" + name).substr(0, 255);
    }
    default: {  // any bytes
      // At most 255 bytes, the most a length byte can count.
      std::string path(random.Below(256), ' ');
      for (char& c : path) c = static_cast<char>(random.Byte());
      return path;
    }
  }
}

std::string RobustnessRun::Tallies() const {
  std::string text;
  for (const auto& [name, n] : tallies_)
    text += (text.empty() ? "" : ", ") + name + " " + std::to_string(n);
  return text;
}

void RobustnessRun::Begin(std::string text) {
  call_text_ = std::move(text);
  // The state's name is added before SetCall, so the fault handler and Fail show the same text.
  if (caller_fp_states_) call_text_ += std::string(" under the caller's state ") + fp_state_->name;
  FaultWatch::SetCall(case_, call_, call_text_.c_str());
}

void RobustnessRun::Fail(const std::string& what) {
  failures_.push_back("seed " + std::to_string(seed_) + " case " + std::to_string(case_) +
                      " call " + std::to_string(call_) + ": " + call_text_ + ": " + what);
}

// The expected count is four bytes for each argument word: ShowModalForm takes two words and must
// remove 8.
void RobustnessRun::CheckRemoved(const wine_host::CallOutcome& outcome, int expected) {
  if (outcome.removed != expected)
    Fail("removed " + std::to_string(outcome.removed) + " argument bytes, not " +
         std::to_string(expected));
}

void RobustnessRun::CheckRecords(const GuardedHost::Snapshot& before, const FieldSet& allowed) {
  const std::set<std::string> forbidden = host_.ForbiddenChanges(before, allowed);
  if (!forbidden.empty()) Fail("wrote bytes it must not touch: " + Join(forbidden));
}

void RobustnessRun::CheckText(const char* text) {
  if (text == nullptr) return Fail("a null text");
  if (IsBadStringPtrA(text, 1 << 16)) Fail("a text that is not readable up to its zero byte");
}

void RobustnessRun::CheckHeldTexts(const HeldText* replaced) {
  // A null address means that no text is held yet. The comparison reads the characters now at the
  // address against the copy, and skips the text whose export has just run; a null replaced checks
  // both.
  for (const HeldText* held : {&param_text_, &param_string_text_})
    if (held != replaced && held->address != nullptr && held->copy != held->address)
      Fail("changed the text an earlier call of another export returned: \"" + held->copy + "\"");
}

}  // namespace robustness
