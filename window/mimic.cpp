/*
 * Turns the record's parameters into a list of images with positions and draws nothing itself.
 * MimicPlacements walks two fixed tables of spots, asks SwitchImageOf or InstrumentImageOf for the
 * image, and fills the array in table order.
 */
#include "window/mimic.h"

#include "device/catalogue.h"

namespace toran::window {
namespace {

constexpr double kCheckOff = 2.0;
// Compared exactly, so -1.0 means no value while -0.5 counts as an absent signal.
constexpr double kNoValue = -1.0;

struct Spot {
  int param;
  int x, y;
};

constexpr Spot kOutputSpots[3] = {{piOut1, 140, 4}, {piOut2, 140, 64}, {piOut3, 140, 124}};

// Inputs before the switches, intermediates just after them, outputs at the output points.
constexpr Spot kCheckSpots[12] = {
    {piInA, 30, 5},     {piInB, 30, 65},    {piInC, 30, 125},    {piMidA, 180, 5},
    {piMidB, 180, 65},  {piMidC, 180, 125}, {piOutA1, 255, 5},   {piOutA2, 255, 35},
    {piOutB1, 255, 65}, {piOutB2, 255, 95}, {piOutC1, 255, 125}, {piOutC2, 255, 155},
};

}  // namespace

int SwitchImageOf(double output) {
  return output > 0.0 ? kClosedContactor : kOpenContactor;
}

int InstrumentImageOf(double setting, double value, std::uint8_t alarm) {
  if (setting == kCheckOff || value == kNoValue) return kInstrumentOff;
  // Relies on the enum's order: an alarm adds 2 and a present signal 1, so an alarm with value 1.0
  // gives 1 + 2 + 1 = 4, kInstrumentAlarmPresent.
  return kInstrumentAbsent + (alarm != 0 ? 2 : 0) + (value > 0.0 ? 1 : 0);
}

std::array<ImagePlacement, 15> MimicPlacements(const TObjectRec& object) {
  std::array<ImagePlacement, 15> placements{};
  // Runs on through both loops: 3 switches and 12 checks fill exactly 15 places, so a new spot
  // needs a larger array.
  int k = 0;
  for (const Spot& spot : kOutputSpots) {
    const int image = SwitchImageOf(Param(object, spot.param).Value);
    // output 1's open switch stands one pixel further right
    const int x = spot.param == piOut1 && image == kOpenContactor ? spot.x + 1 : spot.x;
    placements[k++] = {ImageListId::Switches, image, x, spot.y};
  }
  for (const Spot& spot : kCheckSpots) {
    const TParamRec& check = Param(object, spot.param);
    const int image = InstrumentImageOf(check.Setting, check.Value, check.Alarm);
    placements[k++] = {ImageListId::Instruments, image, spot.x, spot.y};
  }
  return placements;
}

}  // namespace toran::window
