/*
 * Turns the record's current values into a fixed-length list of image placements. An output's
 * value picks a contactor image; a check's setting, value and alarm pick an instrument; the spot
 * tables supply the positions. No state is kept between calls, so equal values give equal lists.
 */
#include "window/mimic.h"

#include "device/catalogue.h"

namespace toran::window {
namespace {

constexpr double kCheckOff = 2.0;
constexpr double kNoValue = -1.0;

struct Spot {
  int param;
  int x, y;
};

// The switch picture's lead starts at its row 25, so each y is the main line's row less 25: 29 -
// 25 = 4, 89 - 25 = 64, 149 - 25 = 124.
constexpr Spot kOutputSpots[3] = {
    {device::piOut1, 140, 4}, {device::piOut2, 140, 64}, {device::piOut3, 140, 124}};

// Inputs before the switches, intermediates just after them, outputs at the output points.
constexpr Spot kCheckSpots[12] = {
    {device::piInA, 30, 5},     {device::piInB, 30, 65},     {device::piInC, 30, 125},
    {device::piMidA, 180, 5},   {device::piMidB, 180, 65},   {device::piMidC, 180, 125},
    {device::piOutA1, 255, 5},  {device::piOutA2, 255, 35},  {device::piOutB1, 255, 65},
    {device::piOutB2, 255, 95}, {device::piOutC1, 255, 125}, {device::piOutC2, 255, 155},
};

}  // namespace

int SwitchImageOf(double output) {
  return output > 0.0 ? kClosedContactor : kOpenContactor;
}

int InstrumentImageOf(double setting, double value, std::uint8_t alarm) {
  if (setting == kCheckOff || value == kNoValue) return kInstrumentOff;
  // Relies on the order of InstrumentImage: an alarm with value 0.0 gives 1 + 2 + 0 = 3,
  // kInstrumentAlarmAbsent.
  return kInstrumentAbsent + (alarm != 0 ? 2 : 0) + (value > 0.0 ? 1 : 0);
}

std::array<ImagePlacement, 15> MimicPlacements(const TObjectRec& object) {
  std::array<ImagePlacement, 15> placements{};
  std::size_t k = 0;
  for (const Spot& spot : kOutputSpots) {
    const int image = SwitchImageOf(Param(object, spot.param).Value);
    // output 1's open switch stands one pixel further right
    const int x = spot.param == device::piOut1 && image == kOpenContactor ? spot.x + 1 : spot.x;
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
