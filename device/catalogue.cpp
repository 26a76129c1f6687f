#include "device/catalogue.h"

#include "device/win1251_text.h"

namespace toran::device {
namespace {

constexpr auto kDeviceType = win1251(u8"ТОРАН-1 без счетчика");

// The caption table: pack 0, the external parameter, the empty text, then the 24 parameter
// captions. In the twelve checks the phase letters A, B, C are Latin.
constexpr auto kPack0 = win1251(u8"Параметры объекта");
constexpr auto kExtCommand = win1251(u8"Внешняя команда");
constexpr char kEmpty[] = "";

constexpr auto kTime = win1251(u8"Время");
constexpr auto kFault = win1251(u8"Неисправность");
constexpr auto kMode = win1251(u8"Режим управления");
constexpr auto kOut1 = win1251(u8"Состояние выхода 1");
constexpr auto kOut2 = win1251(u8"Состояние выхода 2");
constexpr auto kOut3 = win1251(u8"Состояние выхода 3");
// A Cyrillic look-alike for the phase letter would also compile, but to another byte: Latin A is
// 0x41, Cyrillic А is 0xC0.
constexpr auto kInA = win1251(u8"Контроль входа A");
constexpr auto kInB = win1251(u8"Контроль входа B");
constexpr auto kInC = win1251(u8"Контроль входа C");
constexpr auto kMidA = win1251(u8"Контроль промежуточный. A");
constexpr auto kMidB = win1251(u8"Контроль промежуточный. B");
constexpr auto kMidC = win1251(u8"Контроль промежуточный. C");
constexpr auto kOutA1 = win1251(u8"Контроль выхода A1");
constexpr auto kOutA2 = win1251(u8"Контроль выхода A2");
constexpr auto kOutB1 = win1251(u8"Контроль выхода B1");
constexpr auto kOutB2 = win1251(u8"Контроль выхода B2");
constexpr auto kOutC1 = win1251(u8"Контроль выхода C1");
constexpr auto kOutC2 = win1251(u8"Контроль выхода C2");
constexpr auto kLinkFailures = win1251(u8"Количество несвязей");
constexpr auto kSetMode = win1251(u8"Сменить режим управления");
constexpr auto kSetOut1 = win1251(u8"Изменить состояние выхода 1");
constexpr auto kSetOut2 = win1251(u8"Изменить состояние выхода 2");
constexpr auto kSetOut3 = win1251(u8"Изменить состояние выхода 3");
constexpr auto kTamper = win1251(u8"Вскрытие");

// The parameter captions must stand in the order of ParamIndex, as they are found by position
// alone; a swapped pair would compile and mislabel both parameters.
constexpr const char* kCaptions[27] = {
    kPack0.c_str(),   kExtCommand.c_str(),   kEmpty,           kTime.c_str(),    kFault.c_str(),
    kMode.c_str(),    kOut1.c_str(),         kOut2.c_str(),    kOut3.c_str(),    kInA.c_str(),
    kInB.c_str(),     kInC.c_str(),          kMidA.c_str(),    kMidB.c_str(),    kMidC.c_str(),
    kOutA1.c_str(),   kOutA2.c_str(),        kOutB1.c_str(),   kOutB2.c_str(),   kOutC1.c_str(),
    kOutC2.c_str(),   kLinkFailures.c_str(), kSetMode.c_str(), kSetOut1.c_str(), kSetOut2.c_str(),
    kSetOut3.c_str(), kTamper.c_str(),
};

// Entries 0 to 2 come before the parameters, so piTime (0) is entry 3 and piTamper (23) is entry
// 26, the last.
constexpr int kFirstParamCaption = 3;

// Guards the table against host indices, negative ones included; ParamDescription and
// IsParamVisible both rely on it.
bool IsParam(int pack, int index) {
  return pack == 0 && index >= 0 && index < kParamCount;
}

}  // namespace

const char* DeviceTypeText() {
  return kDeviceType.c_str();
}

const char* PackDescription(int pack) {
  return pack == 0 ? kCaptions[0] : kEmpty;
}

const char* ExtParamDescription(int index) {
  // Index 1 answers with the table's empty entry although there is one external parameter.
  return index == 0 || index == 1 ? kCaptions[1 + index] : kEmpty;
}

int ParamCount(int pack) {
  return pack == 0 ? kParamCount : 0;
}

const char* ParamDescription(int pack, int index) {
  return IsParam(pack, index) ? kCaptions[kFirstParamCaption + index] : kEmpty;
}

// Works by ranges of ParamIndex, so a parameter inserted or moved there can change what is shown.
// Indices 0 to 5, 12 to 17 and 23 are visible: 13 of the 24.
bool IsParamVisible(int pack, int index) {
  if (!IsParam(pack, index)) return false;
  // Hidden: the input and intermediate checks, the failure count and the commanded values.
  return index <= piOut3 || (index >= piOutA1 && index <= piOutC2) || index == piTamper;
}

}  // namespace toran::device
