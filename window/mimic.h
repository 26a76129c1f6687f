#pragma once
// Which image of which image list stands where on the mimic diagram, as a pure function of the
// object's record: the three output switches and the twelve check instruments. The window
// draws these over its background picture on every tick; every image is opaque and has a fixed
// place, so each tick replaces the previous state of every switch and instrument.
#include <array>
#include <cstdint>

#include "host_interface/host_records.h"

namespace toran::window {

inline constexpr int kMimicWidth = 320;
inline constexpr int kMimicHeight = 220;

enum class ImageListId {
  Switches /* ImageList1, 32 x 32 */,
  Instruments /* ImageList2, 20 x 24 */
};

// Images of ImageList1.
enum SwitchImage : int {
  kOpenSwitch = 0,
  kClosedSwitch,
  kOpenLinkedSwitch,
  kClosedLinkedSwitch,
  kLampOff,
  kLampLit,
  kOpenContactor,
  kClosedContactor,
  kSwitchImageCount,
};

// Images of ImageList2.
enum InstrumentImage : int {
  kInstrumentOff = 0,       // check switched off, or no value
  kInstrumentAbsent,        // no alarm, signal absent
  kInstrumentPresent,       // no alarm, signal present
  kInstrumentAlarmAbsent,   // alarm, signal absent
  kInstrumentAlarmPresent,  // alarm, signal present
  kInstrumentImageCount,
};

struct ImagePlacement {
  ImageListId list;
  int index;
  int x, y;  // top-left corner on the 320 x 220 picture
};

// The closed contactor for an output value above 0.0, else the open one.
int SwitchImageOf(double output);
// The instrument of a check; comparisons are exact, nothing is rounded first.
int InstrumentImageOf(double setting, double value, std::uint8_t alarm);

// Outputs 1 to 3, then the checks piInA to piOutC2, in drawing order.
std::array<ImagePlacement, 15> MimicPlacements(const TObjectRec& object);

}  // namespace toran::window
