#pragma once
// The parameter indices of pack 0 as the device's parameter list orders them, written out here
// so that the fuzz oracles take nothing from the plug-in's catalogue.
namespace oracle {

inline constexpr int piTime = 0, piFault = 1, piMode = 2, piOut1 = 3, piOut2 = 4, piOut3 = 5,
                     piInA = 6, piInB = 7, piInC = 8, piMidA = 9, piMidB = 10, piMidC = 11,
                     piOutA1 = 12, piOutA2 = 13, piOutB1 = 14, piOutB2 = 15, piOutC1 = 16,
                     piOutC2 = 17, piLinkFailures = 18, piSetMode = 19, piSetOut1 = 20,
                     piSetOut2 = 21, piSetOut3 = 22, piTamper = 23;
inline constexpr int kParamCount = 24;

}  // namespace oracle
