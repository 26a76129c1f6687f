#pragma once
// What the control window decides, apart from drawing: where it opens, how the commanded values
// show in its controls, what the dispatcher's choices write into the record, the 10-second
// rule of its tick, and its title. The record is the host's; these functions read and write the
// named fields by value and touch nothing else.
#include <array>
#include <cstdint>
#include <string>

#include "host_interface/date_time.h"
#include "host_interface/host_records.h"

namespace toran::window {

struct Point {
  int x = 0, y = 0;
};
struct Extent {
  int width = 0, height = 0;
};

// The window's top-left corner: at the cursor, pushed left and up as far as needed to keep the
// window inside the right and bottom edges of the primary screen; nothing keeps it from the left
// or top edge.
Point PlaceAtCursor(Point cursor, Extent screen, Extent window);

// The states of the mode chooser and the three output boxes.
struct ControlStates {
  int mode_index = -1;  // selected item of ComboBox1, -1 for none
  std::array<bool, 3> outputs{};
};

// A commanded mode as the chooser's item: the value brought to the nearest integer (a half to
// the even neighbour); -1 outside 0 to 3.
int ModeItemOf(double set_mode);
// A commanded output as its box: ticked when the rounded value is above 0.
bool OutputTickedOf(double set_out);
// The controls as the commanded values of the record show them.
ControlStates ControlStatesOf(const TObjectRec& object);

// The boxes open enabled when the chooser opens on "диспетчерское": the state that choosing it
// leads to.
bool OutputBoxesEnabledAtOpening(const ControlStates& opening);

// Writes the four commanded values from the controls and asks for an exchange at once.
void ApplyControls(TObjectRec& object, const ControlStates& controls);

// The dispatcher picked an item: sets ExchangeEnabled (0 for independent control, else 255),
// applies the controls, and says whether the output boxes are to be enabled.
bool ChooseMode(TObjectRec& object, const ControlStates& controls);

// The tick keeps the exchange frequent: a LastExchange 10 seconds old or older (now in local
// date-time) becomes 0.0, but for the overdue mark 1.0. Says whether it changed the record.
bool ApplyTenSecondRule(TObjectRec& object, DateTime now);

// "Объект №<number>, <name>. Тип: <device type>" in Windows-1251.
std::string WindowTitle(const TObjectRec& object);

}  // namespace toran::window
