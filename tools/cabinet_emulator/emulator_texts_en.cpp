// The cabinet emulator's texts in English (emulator_texts.h).
#include "tools/cabinet_emulator/emulator_texts.h"

namespace toran::cabinet_emulator {

using enum EmulatorText;

// Pairs the emulator's command line messages with their English wording. The caller's values go in
// place of {1} and {2}, counted from one: kKeyNoCabinet with the number 7 reads "--key: no cabinet
// has the object number 7", so the numbering has to follow the order of the arguments at the call.
// The entries stand in the enum's order and the array has kCount places: one entry too many does
// not compile, while a missing one would leave a value-initialized entry at the end. kUsage ends
// with its own line break, as Run joins more usage text straight onto it.
const host::TextEntry<EmulatorText> kEmulatorTextsEnglish[static_cast<std::size_t>(kCount)] = {
    {kUsage,
     "usage: cabinet_emulator CONFIG --serial PORT [--baud N] [--format 8N1] [options]\n"
     "       cabinet_emulator CONFIG --listen tcp:[HOST:]PORT [options]\n"
     "       cabinet_emulator --help\n"
     "options: --key SECONDS:NUMBER:KEY (KEY one of F T C L R G H A D; repeatable)\n"
     "         --seconds N (run time; default until \"quit\" or a signal)\n"
     "         --gap-limit MS (silence that ends an unfinished request; default 200)\n"
     "         --paced (a serial port's replies at its baud rate, after their requests'\n"
     "                  time: for a pseudo-terminal, which passes bytes at once)\n"
     "controls on standard input: KEY [NUMBER], quit\n"
     "exit codes: 0 done; 1 the work failed (the TCP port cannot be listened on);\n"
     "            2 a mistake in the command line or the configuration\n"
     "language: Russian for a Russian user interface, English otherwise;\n"
     "          TORAN_LANGUAGE=en or ru chooses (the exchange log stays English)\n"},
    {kSeeHelp, "(cabinet_emulator --help lists every option)"},
    {kUnknownOption, "{1}: unknown option"},
    {kSecondConfiguration, "{1}: a second configuration (one is read: {2})"},
    {kNeedsValue, "{1}: needs a value"},
    {kListenForm, "--listen {1}: expected tcp:PORT or tcp:HOST:PORT"},
    {kSecondsRange, "--seconds {1}: not a number of seconds from 0.1 to 864000"},
    {kGapLimitRange, "--gap-limit {1}: not 1 to 60000 ms"},
    {kKeyForm, "--key {1}: expected SECONDS:NUMBER:KEY, KEY one of {2}"},
    {kNoConfiguration, "no configuration given"},
    {kSerialOrListen, "give either --serial or --listen"},
    {kKeyNoCabinet, "--key: no cabinet has the object number {1}"},
    {kUnexpectedFailure, "unexpected failure"},
};

}  // namespace toran::cabinet_emulator
