// The text, map and description exports in the robustness run, with their checks.

#include "device/catalogue.h"
#include "tests/wine/robustness/call_helpers.h"
#include "tests/wine/robustness/robustness_run.h"

namespace robustness {

using namespace toran;
using namespace toran::device;
using wine_host::DoubleWords;
using wine_host::Word;

// Asks for one parameter's text, mostly with a pack and index that exist, and requires that the
// call changes no byte of the host's records.
void RobustnessRun::CallGetParam(Random& random) {
  const std::int32_t pack = random.Percent(85) ? 0 : random.Argument(-2, 3);
  const std::int32_t index = random.Percent(80) ? random.Between(0, 23) : random.Argument(-3, 27);
  // Lay places all the records against the same kind of guard, so one slot's guard describes them
  // all.
  Begin("GetParam(pack " + std::to_string(pack) + ", index " + std::to_string(index) + ", " +
        GuardName(host_.slots()[2]->guard()) + ")");
  const GuardedHost::Snapshot before = host_.Take();
  const auto r = Call("GetParam", {Word(host_.object()), Word(pack), Word(index)});
  CheckRemoved(r, 12);
  CheckRecords(before, {});
  const auto* text = reinterpret_cast<const char*>(r.eax);
  CheckText(text);
  // The check runs before the new text is stored, so it still works on the text of the previous
  // GetParam call. A null result keeps the older one.
  CheckHeldTexts(&param_text_);
  if (text != nullptr) param_text_ = {text, text};
}

// Same text checks as for GetParam, but this export takes no object, only a pack, an index and a
// value, so no snapshot of the records is taken.
void RobustnessRun::CallGetParamString(Random& random) {
  const std::int32_t pack = random.Percent(70) ? 0 : random.Argument(-2, 3);
  const std::int32_t index = random.Argument(-3, 27);
  const double value = random.Value();
  Begin("GetParamString(pack " + std::to_string(pack) + ", index " + std::to_string(index) +
        ", value " + Number(value) + ")");
  // A double takes two argument words, low half first: 1.0 becomes 0x00000000, 0x3FF00000. With
  // pack and index that makes the 16 bytes checked below.
  const auto d = DoubleWords(value);
  const auto r = Call("GetParamString", {Word(pack), Word(index), d[0], d[1]});
  CheckRemoved(r, 16);
  const auto* text = reinterpret_cast<const char*>(r.eax);
  CheckText(text);
  CheckHeldTexts(&param_string_text_);
  if (text != nullptr) param_string_text_ = {text, text};
}

// Draws one tile on a random map, or on a null DC in about 5 of 100 calls, and checks that the
// call leaves the records, the DC's state and the pixels around the tile as they were.
void RobustnessRun::CallGetPicture(Random& random) {
  MapSurface* map = random.Percent(5)
                        ? nullptr
                        : maps_[random.Below(static_cast<std::uint32_t>(maps_.size()))].get();
  // A null map has no size, so 200 x 50 stands in to give the positions a range.
  const int width = map != nullptr ? map->width() : 200,
            height = map != nullptr ? map->height() : 50;
  // On a map 200 wide x mostly falls between -250 and 250, so tiles also start left of the map or
  // beyond its right edge; the other draws try extreme arguments.
  const std::int32_t x =
      random.Percent(85) ? random.Between(-250, width + 50) : random.Argument(-1, 1);
  const std::int32_t y =
      random.Percent(85) ? random.Between(-80, height + 30) : random.Argument(-1, 1);
  const auto flag = static_cast<std::int32_t>(random.Percent(50) ? random.Below(2) : random.Bits());
  // Painting must come before the pixels and the state are read below, or the test's own pattern
  // would count as a change made by the call.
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
  // The result must be -1 for a null map as well.
  if (static_cast<std::int32_t>(r.eax) != -1)
    Fail("result " + std::to_string(static_cast<std::int32_t>(r.eax)));
  CheckRecords(before, {});
  CheckHeldTexts(nullptr);
  // The checks so far need no map; those below compare a DC and its pixels.
  if (map == nullptr) return;
  ++tallies_["tiles drawn"];
  if (!(ReadDcState(map->dc()) == state))
    Fail("left the map's DC with other objects or state selected");
  // Only pixels outside the tile are compared; what is drawn inside it is not judged here.
  if (const std::string at = map->ChangedOutside(pixels, x, y); !at.empty())
    Fail("changed the map's pixel " + at + " outside the tile");
}

// Calls one of eight description exports, each equally likely, and checks the stack bytes removed
// and any text returned. The counts themselves are not compared with expected values.
void RobustnessRun::CallDescription(Random& random) {
  // Both are drawn even for exports that take fewer arguments, so each case uses up the same
  // random draws.
  const std::int32_t a = random.Argument(-2, 25), b = random.Argument(-2, 25);
  // Writes only the arguments the export takes: with a = 3 and b = 4, one word gives
  // "GetParamCount(3)" and two give "isParamVisible(3, 4)".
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
    // Below(8) leaves only 7 for this branch.
    default: {
      describe("isParamVisible", 2);
      const auto r = Call("isParamVisible", {Word(a), Word(b)});
      CheckRemoved(r, 8);
      // True must be all bits set, that is -1 as a signed number; a plain 1 fails.
      if (r.eax != 0 && r.eax != 0xFFFFFFFFu) Fail("a truth value " + std::to_string(r.eax));
    }
  }
  CheckHeldTexts(nullptr);
}

}  // namespace robustness
