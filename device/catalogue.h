#pragma once
// The description of the device: its type text, its one pack of 24 parameters, their captions
// and visibility, and its one external parameter. Constants only; texts are Windows-1251.

namespace toran::device {

// Parameter indices: the order of the catalogue and of every pack's parameter array.
enum ParamIndex : int {
  piTime = 0,
  piFault,
  piMode,
  piOut1,
  piOut2,
  piOut3,
  piInA,
  piInB,
  piInC,
  piMidA,
  piMidB,
  piMidC,
  piOutA1,
  piOutA2,
  piOutB1,
  piOutB2,
  piOutC1,
  piOutC2,
  piLinkFailures,
  piSetMode,
  piSetOut1,
  piSetOut2,
  piSetOut3,
  piTamper,
};

inline constexpr int kParamCount = 24;

// The three outputs as the device reports them and as they are commanded, output 1 first.
inline constexpr ParamIndex kOutputParams[3] = {piOut1, piOut2, piOut3};
inline constexpr ParamIndex kSetOutParams[3] = {piSetOut1, piSetOut2, piSetOut3};

// Control modes, numbered alike in piSetMode, piMode, the frames and the window's chooser.
enum class ControlMode : int { Autonomous = 0, Coordinated = 1, Dispatcher = 2, Independent = 3 };

// The device-type text, "ТОРАН-1 без счетчика".
const char* DeviceTypeText();

// The answers of the description exports; any pack or index outside the tables gives the
// empty text (never null), a count of 0, or false.
const char* PackDescription(int pack);
const char* ExtParamDescription(int index);
int ParamCount(int pack);
const char* ParamDescription(int pack, int index);
bool IsParamVisible(int pack, int index);

}  // namespace toran::device
