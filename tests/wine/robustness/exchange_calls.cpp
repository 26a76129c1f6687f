// The exchange exports in the robustness run: ConvertToOut and ConvertToIn with their checks.
#include <cstring>

#include "device/catalogue.h"
#include "tests/common/host_object.h"
#include "tests/wine/robustness/call_helpers.h"
#include "tests/wine/robustness/robustness_run.h"

namespace robustness {

using namespace toran;
using namespace toran::device;
using wine_host::Word;

// Makes one ConvertToOut call on the object as it now stands, with fresh output blocks, and judges
// it by its result: 0 must leave buffer and length untouched, -1 must come with a complete frame,
// and any other value fails. The checks on the records come first, since they hold for either
// result.
void RobustnessRun::CallConvertToOut(Random& random) {
  TObjectRec& object = *host_.object();
  // The address ends at its first zero byte: a zero at index 3 gives l = 3. With no zero in its
  // 256 bytes l is 256, and the search goes no further.
  const void* zero = std::memchr(object.Address, 0, 256);
  const std::size_t l =
      zero != nullptr ? static_cast<const std::uint8_t*>(zero) - object.Address : 256;
  const bool fits = l <= kMaxAddress;
  // The host's buffer: exactly the frame's length, or a few bytes when no frame can be built.
  const Guard guard = random.Percent(70) ? Guard::After : Guard::Before;
  const std::span<std::uint8_t> out = output_slot_.Place(fits ? l + 13 : random.Below(20), guard);
  // Random bytes beforehand, copied before the call, let a stray write show up as a difference.
  for (std::uint8_t& b : out) b = random.Byte();
  const std::span<std::uint8_t> variable = buffer_variable_slot_.Place(4, guard);
  // The export gets the address of a variable that holds the buffer's address, so it may write
  // through that variable but must leave the variable itself alone.
  std::uint8_t* const out_address = out.data();
  std::memcpy(variable.data(), &out_address, 4);
  const std::span<std::uint8_t> length = length_slot_.Place(4, guard);
  for (std::uint8_t& b : length) b = random.Byte();
  const bool no_variables = random.Percent(2);

  // Read before the call, because the call may change piSetMode and the checks below go by the
  // mode it started in.
  const double set_mode = host_.param(piSetMode).Value;
  Begin("ConvertToOut(address of " + std::to_string(l) + " bytes, piSetMode " + Number(set_mode) +
        ", schedule \"" + std::string(ReadShortString(object.ScheduleFile)) + "\", " +
        GuardName(guard) + (no_variables ? ", null buffer and length variables" : "") + ")");
  const GuardedHost::Snapshot before = host_.Take();
  const std::vector<std::uint8_t> out_before(out.begin(), out.end());
  const std::vector<std::uint8_t> length_before(length.begin(), length.end());
  const auto r = Call("ConvertToOut", {Word(&object), no_variables ? 0u : Word(variable.data()),
                                       no_variables ? 0u : Word(length.data())});
  // Three argument words of 4 bytes each.
  CheckRemoved(r, 12);
  CheckHeldTexts(nullptr);
  const auto result = static_cast<std::int32_t>(r.eax);
  if (std::memcmp(variable.data(), &out_address, 4) != 0) Fail("changed the buffer variable");
  // In mode 3.0 no frame may go out, ExchangeEnabled must end at 0 whatever the host had there,
  // and no other field may change.
  if (set_mode == 3.0) {
    if (result != 0) Fail("sent a frame in independent mode");
    if (object.ExchangeEnabled != 0)
      Fail("left ExchangeEnabled at " + std::to_string(object.ExchangeEnabled) +
           " in independent mode");
    CheckRecords(before, {"ExchangeEnabled"});
  } else {
    CheckRecords(before, RequestFields());
  }
  // Only changed fields are judged: the host's own bytes may be any number, so an output the call
  // left alone need not be a two-state value.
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
  // Without the variables the callee had nowhere to put a frame or its length, so the checks below
  // would only read the test's random bytes.
  if (no_variables) return;
  ++tallies_[result == -1 ? "frames sent" : set_mode == 3.0 ? "independent" : "no frame"];
  // Counted, not failed: changed outputs are allowed in this mode, and the tally shows whether the
  // run reached the case.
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
  // This return also protects the checks below: when the address does not fit, the block has fewer
  // than 20 bytes and out[l + 12] would lie outside it.
  if (!fits) return Fail("sent a frame for an address of " + std::to_string(l) + " bytes");
  std::int32_t n;
  std::memcpy(&n, length.data(), 4);
  if (n != static_cast<std::int32_t>(l + 13)) return Fail("length " + std::to_string(n));
  std::uint8_t number[2];
  std::memcpy(number, &object.Number, 2);
  // For a 5-byte address the frame has 18 bytes: 17 (the bytes that follow), 5, the address at 2
  // to 6, Number at 7 and 8 in memory order, 0 at 9, 0x22 at 10, bit 0x10 clear in byte 16, and 1
  // in byte 17. Bytes 11 to 15 are not judged.
  const bool sound = out[0] == l + 12 && out[1] == l &&
                     std::memcmp(&out[2], object.Address, l) == 0 && out[l + 2] == number[0] &&
                     out[l + 3] == number[1] && out[l + 4] == 0 && out[l + 5] == 0x22 &&
                     (out[l + 11] & 0x10) == 0 && out[l + 12] == 1;
  if (!sound) Fail("an unsound frame " + Hex(out.data(), out.size()));
}

// Hands ConvertToIn a random reply and works out independently whether it must be taken, then
// checks the result and the fields written against that.
void RobustnessRun::CallConvertToIn(Random& random) {
  const RandomReply reply = RandomReplyBytes(random);
  const Guard guard = random.Percent(70) ? Guard::After : Guard::Before;
  const std::span<std::uint8_t> bytes = reply_slot_.Place(reply.bytes.size(), guard);
  std::copy(reply.bytes.begin(), reply.bytes.end(), bytes.begin());
  // The count stays as drawn, so the callee sees a null pointer together with a count that may be
  // large.
  const bool null_bytes = random.Percent(1);
  const double set_mode = host_.param(piSetMode).Value;
  // An empty block stands at the page after it whatever guard was asked for, so the text names
  // that one.
  Begin("ConvertToIn(count " + std::to_string(reply.count) + ", " + std::to_string(bytes.size()) +
        " bytes [" + Hex(bytes.data(), std::min<std::size_t>(bytes.size(), 20)) + "], piSetMode " +
        Number(set_mode) + ", " + GuardName(bytes.empty() ? Guard::After : guard) +
        (null_bytes ? ", null bytes" : "") + ")");
  const GuardedHost::Snapshot before = host_.Take();
  const auto r = Call("ConvertToIn", {Word(host_.object()), null_bytes ? 0u : Word(bytes.data()),
                                      Word(reply.count)});
  CheckRemoved(r, 12);
  CheckHeldTexts(nullptr);
  // Only the low byte of eax counts as the result; the upper 24 bits are ignored.
  const std::uint8_t result = r.eax & 0xFF;
  // In mode 1.0, a count of 20 with 0x22 at index 5 must give 255; a count of 19, another byte
  // there, or mode 3.0 must give 0.
  const bool takes = !null_bytes && set_mode != 3.0 && reply.count >= 20 && bytes[5] == 0x22;
  if (result != (takes ? 255 : 0))
    Fail("result " + std::to_string(result) + ", not " + (takes ? "255" : "0"));
  // Required of refused replies too, which is why this is the one field a refusal may write.
  if (host_.param(piLinkFailures).Value != 0.0)
    Fail("left piLinkFailures.Value at " + Number(host_.param(piLinkFailures).Value));
  ++tallies_[result == 255 ? "replies taken" : "replies refused"];
  if (result != 255) return CheckRecords(before, {"piLinkFailures.Value"});
  CheckRecords(before, ReplyFields());
  // Checked whether changed or not, unlike in ConvertToOut: a taken reply must leave a two-state
  // value in each of these, whatever the host had there before.
  for (int i = piOut1; i <= piOutC2; ++i)
    if (!IsTwoState(host_.param(i).Value))
      Fail(std::string("wrote ") + fixture::kParamNames[i] + " " + Number(host_.param(i).Value));
  if (!IsTwoState(host_.param(piTamper).Value))
    Fail("wrote piTamper " + Number(host_.param(piTamper).Value));
  for (int i = piTime; i <= piOut3; ++i)
    if (host_.param(i).Alarm > 1)
      Fail(std::string("wrote ") + fixture::kParamNames[i] + ".Alarm " +
           std::to_string(host_.param(i).Alarm));
  // Stricter than the loop above, which would let an alarm of 1 pass for piTime.
  if (host_.param(piTime).Alarm != 0) Fail("piTime.Alarm not 0");
}

}  // namespace robustness
