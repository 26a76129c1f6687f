#include "tests/wine/robustness/robustness_run.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "plugin/catalogue.h"
#include "plugin/date_time.h"
#include "tests/common/host_object.h"
#include "tests/wine/robustness/fault_watch.h"

namespace robustness {
namespace {

using namespace toran;
using wine_host::DoubleWords;
using wine_host::Word;

constexpr std::size_t kMaxAddress = 243;
// Closing a control window costs about 2 s under Wine on an X server with no window manager
// (hiding a top-level window waits that long for the manager's answer), so only every 16384th
// case opens one, case 0 among them: the first is made before the counts are taken, since the
// first window of a process leaves the system's shared drawing objects behind.
constexpr std::uint64_t kWindowCaseEvery = 16384;

double LocalDateTime() {
  using namespace std::chrono;
  SYSTEMTIME st;
  GetLocalTime(&st);
  const sys_days day = year{st.wYear} / st.wMonth / st.wDay;
  return ToDateTime(day + hours{st.wHour} + minutes{st.wMinute} + seconds{st.wSecond} +
                    milliseconds{st.wMilliseconds});
}

bool IsTwoState(double v) {
  return v == 0.0 || v == 1.0;
}

bool IsWholeNumber(double v) {
  return std::isfinite(v) && std::trunc(v) == v;
}

std::string Hex(const std::uint8_t* bytes, std::size_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (i != 0) text += ' ';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

std::string Join(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

const char* GuardName(Guard g) {
  return g == Guard::After ? "guard after" : "guard before";
}

}  // namespace

RobustnessRun::RobustnessRun(const wine_host::PluginLibrary& dll, std::uint64_t seed,
                             bool caller_fp_states)
    : dll_(dll), seed_(seed), caller_fp_states_(caller_fp_states), maps_(MakeMapSurfaces()) {}

wine_host::CallOutcome RobustnessRun::Call(const char* name,
                                           const std::vector<std::uint32_t>& words) {
  const FARPROC fn = dll_.Export(name);
  if (!caller_fp_states_) return wine_host::CallMeasured(fn, words);
  SetFpState(*fp_state_);
  const wine_host::CallOutcome outcome = wine_host::CallMeasured(fn, words);
  const FpReading after = ReadFpState();
  SetFpState(kDefaultFpState);
  CheckFpState(after);
  return outcome;
}

void RobustnessRun::CheckFpState(const FpReading& after) {
  char text[160];
  if (after.x87_control != fp_state_->x87_control || (after.mxcsr & ~0x3Fu) != fp_state_->mxcsr) {
    std::snprintf(text, sizeof text, "gave back x87 control 0x%04X and MXCSR 0x%04X",
                  after.x87_control, static_cast<unsigned>(after.mxcsr));
    Fail(text);
  }
  if ((after.x87_status & 0x3F) != 0 || (after.mxcsr & 0x3F) != 0) {
    std::snprintf(text, sizeof text,
                  "left exception flags pending: x87 status 0x%04X, MXCSR 0x%04X", after.x87_status,
                  static_cast<unsigned>(after.mxcsr));
    Fail(text);
  }
}

std::vector<const GuardedSlot*> RobustnessRun::slots() const {
  std::vector<const GuardedSlot*> all = host_.slots();
  all.insert(all.end(), {&reply_slot_, &output_slot_, &buffer_variable_slot_, &length_slot_});
  return all;
}

void RobustnessRun::RunCase(std::uint64_t case_number) {
  case_ = case_number;
  call_ = 0;
  Random random(seed_, case_number);
  fp_state_ = caller_fp_states_ ? &random.Pick(kCallerFpStates) : &kDefaultFpState;
  now_ = LocalDateTime();
  LayRecords(random);
  const int calls = 1 + static_cast<int>(random.Below(3));
  if (case_number % kWindowCaseEvery == 0) {
    ++call_;
    ++calls_;
    CallShowModalForm(random);
  }
  for (int c = 0; c < calls; ++c) {
    ++call_;
    ++calls_;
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
  host_.Lay(guard, ext_links, [&] { return noise ? random.Byte() : pattern; });

  for (int i = 0; i < kParamCount; ++i) {
    TParamRec& p = host_.param(i);
    const bool two_state = (i >= piOut1 && i <= piOutC2) || i >= piSetOut1;
    p.Value = two_state ? random.TwoState() : random.Value();
    p.Setting = random.Percent(70) ? random.Below(3) : random.Value();
    p.Alarm = random.Percent(80) ? static_cast<std::uint8_t>(random.Below(2)) : random.Byte();
  }
  static constexpr double kModes[] = {0.0, 1.0, 1.0, 1.0, 2.0, 2.0, 3.0, -1.0};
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
  for (std::size_t i = 0; i < length; ++i)
    address[i] = static_cast<std::uint8_t>(1 + random.Below(255));
  if (length < 256) address[length] = 0;
  object.Number = static_cast<std::int16_t>(random.Bits());

  const std::string path = SchedulePath(random);
  object.ScheduleFile.bytes[0] = static_cast<std::uint8_t>(path.size());
  std::memcpy(object.ScheduleFile.bytes + 1, path.data(), path.size());
}

std::string RobustnessRun::SchedulePath(Random& random) {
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
  if (caller_fp_states_) call_text_ += std::string(" under the caller's state ") + fp_state_->name;
  FaultWatch::SetCall(case_, call_, call_text_.c_str());
}

void RobustnessRun::Fail(const std::string& what) {
  failures_.push_back("seed " + std::to_string(seed_) + " case " + std::to_string(case_) +
                      " call " + std::to_string(call_) + ": " + call_text_ + ": " + what);
}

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
  for (const HeldText* held : {&param_text_, &param_string_text_})
    if (held != replaced && held->address != nullptr && held->copy != held->address)
      Fail("changed the text an earlier call of another export returned: \"" + held->copy + "\"");
}

void RobustnessRun::CallConvertToOut(Random& random) {
  TObjectRec& object = *host_.object();
  const void* zero = std::memchr(object.Address, 0, 256);
  const std::size_t l =
      zero != nullptr ? static_cast<const std::uint8_t*>(zero) - object.Address : 256;
  const bool fits = l <= kMaxAddress;
  // The host's buffer: exactly the frame's length, or a few bytes when no frame can be built.
  const Guard guard = random.Percent(70) ? Guard::After : Guard::Before;
  const std::span<std::uint8_t> out = output_slot_.Place(fits ? l + 13 : random.Below(20), guard);
  for (std::uint8_t& b : out) b = random.Byte();
  const std::span<std::uint8_t> variable = buffer_variable_slot_.Place(4, guard);
  std::uint8_t* const out_address = out.data();
  std::memcpy(variable.data(), &out_address, 4);
  const std::span<std::uint8_t> length = length_slot_.Place(4, guard);
  for (std::uint8_t& b : length) b = random.Byte();
  const bool no_variables = random.Percent(2);

  const double set_mode = host_.param(piSetMode).Value;
  Begin("ConvertToOut(address of " + std::to_string(l) + " bytes, piSetMode " + Number(set_mode) +
        ", schedule \"" + std::string(ReadShortString(object.ScheduleFile)) + "\", " +
        GuardName(guard) + (no_variables ? ", null buffer and length variables" : "") + ")");
  const GuardedHost::Snapshot before = host_.Take();
  const std::vector<std::uint8_t> out_before(out.begin(), out.end());
  const std::vector<std::uint8_t> length_before(length.begin(), length.end());
  const auto r = Call("ConvertToOut", {Word(&object), no_variables ? 0u : Word(variable.data()),
                                       no_variables ? 0u : Word(length.data())});
  CheckRemoved(r, 12);
  CheckHeldTexts(nullptr);
  const auto result = static_cast<std::int32_t>(r.eax);
  if (std::memcmp(variable.data(), &out_address, 4) != 0) Fail("changed the buffer variable");
  if (set_mode == 3.0) {
    if (result != 0) Fail("sent a frame in independent mode");
    if (object.ExchangeEnabled != 0)
      Fail("left ExchangeEnabled at " + std::to_string(object.ExchangeEnabled) +
           " in independent mode");
    CheckRecords(before, {"ExchangeEnabled"});
  } else {
    CheckRecords(before, RequestFields());
  }
  const std::set<std::string> changed = host_.Changes(before);
  for (int i : {piSetOut1, piSetOut2, piSetOut3})
    if (changed.contains(std::string(fixture::kParamNames[i]) + ".Value") &&
        !IsTwoState(host_.param(i).Value))
      Fail(std::string("wrote ") + fixture::kParamNames[i] + " " + Number(host_.param(i).Value));
  for (int i : {piSetMode, piLinkFailures})
    if (changed.contains(std::string(fixture::kParamNames[i]) + ".Value") &&
        !IsWholeNumber(host_.param(i).Value))
      Fail(std::string("wrote ") + fixture::kParamNames[i] + " " + Number(host_.param(i).Value));
  if (changed.contains("piFault.Alarm") && host_.param(piFault).Alarm != 1)
    Fail("wrote piFault.Alarm other than 1");
  if (changed.contains("piFault.Value") && host_.param(piFault).Value != 1.0)
    Fail("wrote piFault.Value other than 1.0");
  if (no_variables) return;
  ++tallies_[result == -1 ? "frames sent" : set_mode == 3.0 ? "independent" : "no frame"];
  if (set_mode == 1.0 &&
      (changed.contains("piSetOut1.Value") || changed.contains("piSetOut2.Value") ||
       changed.contains("piSetOut3.Value")))
    ++tallies_["outputs changed in coordinated mode"];
  if (result == 0) {
    if (!std::equal(out.begin(), out.end(), out_before.begin()))
      Fail("wrote into the buffer without sending");
    if (!std::equal(length.begin(), length.end(), length_before.begin()))
      Fail("wrote the length without sending");
    return;
  }
  if (result != -1) return Fail("result " + std::to_string(result));
  if (!fits) return Fail("sent a frame for an address of " + std::to_string(l) + " bytes");
  std::int32_t n;
  std::memcpy(&n, length.data(), 4);
  if (n != static_cast<std::int32_t>(l + 13)) return Fail("length " + std::to_string(n));
  std::uint8_t number[2];
  std::memcpy(number, &object.Number, 2);
  const bool sound = out[0] == l + 12 && out[1] == l &&
                     std::memcmp(&out[2], object.Address, l) == 0 && out[l + 2] == number[0] &&
                     out[l + 3] == number[1] && out[l + 4] == 0 && out[l + 5] == 0x22 &&
                     (out[l + 11] & 0x10) == 0 && out[l + 12] == 1;
  if (!sound) Fail("an unsound frame " + Hex(out.data(), out.size()));
}

void RobustnessRun::CallConvertToIn(Random& random) {
  const RandomReply reply = RandomReplyBytes(random);
  const Guard guard = random.Percent(70) ? Guard::After : Guard::Before;
  const std::span<std::uint8_t> bytes = reply_slot_.Place(reply.bytes.size(), guard);
  std::copy(reply.bytes.begin(), reply.bytes.end(), bytes.begin());
  const bool null_bytes = random.Percent(1);
  const double set_mode = host_.param(piSetMode).Value;
  Begin("ConvertToIn(count " + std::to_string(reply.count) + ", " + std::to_string(bytes.size()) +
        " bytes [" + Hex(bytes.data(), std::min<std::size_t>(bytes.size(), 20)) + "], piSetMode " +
        Number(set_mode) + ", " + GuardName(bytes.empty() ? Guard::After : guard) +
        (null_bytes ? ", null bytes" : "") + ")");
  const GuardedHost::Snapshot before = host_.Take();
  const auto r = Call("ConvertToIn", {Word(host_.object()), null_bytes ? 0u : Word(bytes.data()),
                                      Word(reply.count)});
  CheckRemoved(r, 12);
  CheckHeldTexts(nullptr);
  const std::uint8_t result = r.eax & 0xFF;
  const bool takes = !null_bytes && set_mode != 3.0 && reply.count >= 20 && bytes[5] == 0x22;
  if (result != (takes ? 255 : 0))
    Fail("result " + std::to_string(result) + ", not " + (takes ? "255" : "0"));
  if (host_.param(piLinkFailures).Value != 0.0)
    Fail("left piLinkFailures.Value at " + Number(host_.param(piLinkFailures).Value));
  ++tallies_[result == 255 ? "replies taken" : "replies refused"];
  if (result != 255) return CheckRecords(before, {"piLinkFailures.Value"});
  CheckRecords(before, ReplyFields());
  for (int i = piOut1; i <= piOutC2; ++i)
    if (!IsTwoState(host_.param(i).Value))
      Fail(std::string("wrote ") + fixture::kParamNames[i] + " " + Number(host_.param(i).Value));
  if (!IsTwoState(host_.param(piTamper).Value))
    Fail("wrote piTamper " + Number(host_.param(piTamper).Value));
  for (int i = piTime; i <= piOut3; ++i)
    if (host_.param(i).Alarm > 1)
      Fail(std::string("wrote ") + fixture::kParamNames[i] + ".Alarm " +
           std::to_string(host_.param(i).Alarm));
  if (host_.param(piTime).Alarm != 0) Fail("piTime.Alarm not 0");
}

void RobustnessRun::CallGetParam(Random& random) {
  const std::int32_t pack = random.Percent(85) ? 0 : random.Argument(-2, 3);
  const std::int32_t index = random.Percent(80) ? random.Between(0, 23) : random.Argument(-3, 27);
  Begin("GetParam(pack " + std::to_string(pack) + ", index " + std::to_string(index) + ", " +
        GuardName(host_.slots()[2]->guard()) + ")");
  const GuardedHost::Snapshot before = host_.Take();
  const auto r = Call("GetParam", {Word(host_.object()), Word(pack), Word(index)});
  CheckRemoved(r, 12);
  CheckRecords(before, {});
  const auto* text = reinterpret_cast<const char*>(r.eax);
  CheckText(text);
  CheckHeldTexts(&param_text_);
  if (text != nullptr) param_text_ = {text, text};
}

void RobustnessRun::CallGetParamString(Random& random) {
  const std::int32_t pack = random.Percent(70) ? 0 : random.Argument(-2, 3);
  const std::int32_t index = random.Argument(-3, 27);
  const double value = random.Value();
  Begin("GetParamString(pack " + std::to_string(pack) + ", index " + std::to_string(index) +
        ", value " + Number(value) + ")");
  const auto d = DoubleWords(value);
  const auto r = Call("GetParamString", {Word(pack), Word(index), d[0], d[1]});
  CheckRemoved(r, 16);
  const auto* text = reinterpret_cast<const char*>(r.eax);
  CheckText(text);
  CheckHeldTexts(&param_string_text_);
  if (text != nullptr) param_string_text_ = {text, text};
}

void RobustnessRun::CallGetPicture(Random& random) {
  MapSurface* map = random.Percent(5)
                        ? nullptr
                        : maps_[random.Below(static_cast<std::uint32_t>(maps_.size()))].get();
  const int width = map != nullptr ? map->width() : 200,
            height = map != nullptr ? map->height() : 50;
  const std::int32_t x =
      random.Percent(85) ? random.Between(-250, width + 50) : random.Argument(-1, 1);
  const std::int32_t y =
      random.Percent(85) ? random.Between(-80, height + 30) : random.Argument(-1, 1);
  const auto flag = static_cast<std::int32_t>(random.Percent(50) ? random.Below(2) : random.Bits());
  if (map != nullptr) map->Paint(random.Bits());
  Begin("GetPicture(map " + (map != nullptr ? map->name() : std::string("null")) + ", x " +
        std::to_string(x) + ", y " + std::to_string(y) + ", flag " + std::to_string(flag) + ", " +
        GuardName(host_.slots()[0]->guard()) + ")");
  const GuardedHost::Snapshot before = host_.Take();
  const std::vector<std::uint8_t> pixels =
      map != nullptr ? map->Pixels() : std::vector<std::uint8_t>{};
  const DcState state = map != nullptr ? ReadDcState(map->dc()) : DcState{};
  const auto r =
      Call("GetPicture", {Word(host_.object()), Word(map != nullptr ? map->dc() : nullptr), Word(x),
                          Word(y), Word(flag)});
  CheckRemoved(r, 20);
  if (static_cast<std::int32_t>(r.eax) != -1)
    Fail("result " + std::to_string(static_cast<std::int32_t>(r.eax)));
  CheckRecords(before, {});
  CheckHeldTexts(nullptr);
  if (map == nullptr) return;
  ++tallies_["tiles drawn"];
  if (!(ReadDcState(map->dc()) == state))
    Fail("left the map's DC with other objects or state selected");
  if (const std::string at = map->ChangedOutside(pixels, x, y); !at.empty())
    Fail("changed the map's pixel " + at + " outside the tile");
}

void RobustnessRun::CallDescription(Random& random) {
  const std::int32_t a = random.Argument(-2, 25), b = random.Argument(-2, 25);
  const auto describe = [&](const char* name, int words) {
    Begin(std::string(name) + "(" + (words > 0 ? std::to_string(a) : "") +
          (words > 1 ? ", " + std::to_string(b) : "") + ")");
  };
  switch (random.Below(8)) {
    case 0:
      describe("GetDescription", 0);
      {
        const auto r = Call("GetDescription", {});
        CheckRemoved(r, 0);
        CheckText(reinterpret_cast<const char*>(r.eax));
      }
      break;
    case 1:
      describe("GetPackCount", 0);
      CheckRemoved(Call("GetPackCount", {}), 0);
      break;
    case 2:
      describe("GetPackDescription", 1);
      {
        const auto r = Call("GetPackDescription", {Word(a)});
        CheckRemoved(r, 4);
        CheckText(reinterpret_cast<const char*>(r.eax));
      }
      break;
    case 3:
      describe("GetExtParamCount", 0);
      CheckRemoved(Call("GetExtParamCount", {}), 0);
      break;
    case 4:
      describe("GetExtParamDescription", 1);
      {
        const auto r = Call("GetExtParamDescription", {Word(a)});
        CheckRemoved(r, 4);
        CheckText(reinterpret_cast<const char*>(r.eax));
      }
      break;
    case 5:
      describe("GetParamCount", 1);
      CheckRemoved(Call("GetParamCount", {Word(a)}), 4);
      break;
    case 6:
      describe("GetParamDescription", 2);
      {
        const auto r = Call("GetParamDescription", {Word(a), Word(b)});
        CheckRemoved(r, 8);
        CheckText(reinterpret_cast<const char*>(r.eax));
      }
      break;
    default: {
      describe("isParamVisible", 2);
      const auto r = Call("isParamVisible", {Word(a), Word(b)});
      CheckRemoved(r, 8);
      if (r.eax != 0 && r.eax != 0xFFFFFFFFu) Fail("a truth value " + std::to_string(r.eax));
    }
  }
  CheckHeldTexts(nullptr);
}

}  // namespace robustness

namespace robustness {

void RobustnessRun::CallShowModalForm(Random& random) {
  // Case 0's window is a real one: it comes before the counts are taken.
  const bool null_object = case_ != 0 && random.Percent(10);
  // Long enough for a tick now and then (one a second).
  const int pump_ms = static_cast<int>(random.Below(1500));
  Begin(std::string("ShowModalForm(") + (null_object ? "null object" : "the case's object") +
        ", its messages dispatched for " + std::to_string(pump_ms) + " ms, " +
        GuardName(host_.slots()[0]->guard()) + ")");
  const GuardedHost::Snapshot before = host_.Take();
  const std::set<DWORD> threads = wine_host::ThreadsOfThisProcess();
  host_window_.closed.clear();
  const auto r =
      Call("ShowModalForm", {Word(host_window_.get()), null_object ? 0u : Word(host_.object())});
  CheckRemoved(r, 8);
  const auto form = reinterpret_cast<HWND>(r.eax);
  if (null_object) {
    if (form != nullptr) Fail("opened a window on a null object");
    return;
  }
  if (form == nullptr || !IsWindow(form)) return Fail("no window");
  ++tallies_["windows opened"];
  // The window's handlers run in the host's message loop, under whatever state its thread has.
  if (caller_fp_states_) SetFpState(*fp_state_);
  wine_host::PumpFor(pump_ms);
  if (caller_fp_states_) {
    const FpReading after = ReadFpState();
    SetFpState(kDefaultFpState);
    CheckFpState(after);
  }
  PostMessageW(form, toran::window::kWmFormClosed, 0, 0);
  if (!wine_host::PumpUntil([&] { return !IsWindow(form) && !host_window_.closed.empty(); }, 3000))
    return Fail("the window did not close within 3 s of WM_FORM_CLOSED");
  if (host_window_.closed.front() != form) Fail("WM_FORM_CLOSED named another window");
  CheckRecords(before, WindowFields());
  CheckHeldTexts(nullptr);
  // The tick thread ends with its window.
  if (!wine_host::PumpUntil(
          [&] {
            for (DWORD id : wine_host::ThreadsOfThisProcess())
              if (!threads.contains(id) && !wine_host::ThreadEnded(id)) return false;
            return true;
          },
          3000))
    Fail("a thread started by the window still runs 3 s after it closed");
}

}  // namespace robustness
