// The host simulator's texts in English (sim_texts.h).
#include "tools/host_simulator/sim_texts.h"

namespace toran::host_simulator {

using enum SimText;

// The entries stand in the order of SimText, and one more than kCount would not compile. {1}, {2}
// are filled by the arguments of Say, counted from 1: kOutOfRange with "--tick", "5" and the text
// of kWhatTick gives "--tick 5: out of range (milliseconds from 10 to 10000)". The limits quoted
// here repeat those in sim_options.cpp, the 1.5 s in the usage repeats kWindowOpensAfter, and the
// letters in kKeyBadKey repeat kScriptKeys, so a change there has to be carried over by hand, in
// both languages.
const host::TextEntry<SimText> kSimTextsEnglish[static_cast<std::size_t>(SimText::kCount)] = {
    {kUsage,
     "usage: host_simulator CONFIG [--out DIR] [--seconds N] [--window NUMBER]\n"
     "                      [--tile-flag 0|1] [--tick MS] [--texts]\n"
     "                      [--key SECONDS:NUMBER:KEY]... [--frame SECONDS:NUMBER:HEX]...\n"
     "                      [--click SECONDS:NUMBER:TEXT]...\n"
     "       host_simulator --check CONFIG\n"
     "       host_simulator decode [--through-plugin] [--mode M] [--outputs 101] HEX...\n"
     "       host_simulator --help\n"
     "  --out DIR        where the log, the summary and the pictures go (default .)\n"
     "  --seconds N      run N seconds (0.1 to 86400) headless, then save and summarise\n"
     "  --window NUMBER  a headless run opens this object's control window after 1.5 s\n"
     "  --tile-flag 0|1  GetPicture's flag (default 1: alarms on the status square)\n"
     "  --tick MS        how often each object is offered a send (10 to 10000, default 100)\n"
     "  --texts          print the 24 GetParam texts of each object with the summary\n"
     "  --key S:N:K      press key K S seconds in, with object N selected; keys: F fault,\n"
     "                   T tamper contact, C a failed check, L link, R repoll, G garbled\n"
     "                   reply, H short reply, A reply from another cabinet, D late\n"
     "                   reply, S save the map\n"
     "  --frame S:N:HEX  object N's cabinet answers its next request S seconds in with\n"
     "                   these bytes\n"
     "  --click S:N:TEXT click, with real input, the control TEXT (as Выход 2) or the\n"
     "                   mode-list item TEXT (as диспетчерское) of object N's control\n"
     "                   window (opened by --window 1.5 s in) S seconds in; a TEXT that\n"
     "                   names nothing of the window stops the run when it opens\n"
     "  --check CONFIG   check the configuration, print each object's settings, run nothing\n"
     "  decode HEX...    a request or reply frame as hex (spaces, 0x prefixes, or a line\n"
     "                   of the exchange log); --through-plugin hands a reply to\n"
     "                   ConvertToIn on a fresh record commanded --mode M --outputs 101\n"
     "exit codes: 0 done; 1 the work failed (the DLL, the map window, the output folder);\n"
     "            2 a mistake in the command line or the configuration\n"
     "language: Russian for a Russian user interface, English otherwise;\n"
     "          TORAN_LANGUAGE=en or ru chooses\n"},
    {kSeeHelp, "(host_simulator --help lists every option)"},
    {kConfigurationHasErrors, "the configuration has errors; nothing was started"},
    {kCheckDone, "{1} object(s), no errors"},
    {kOutIsAFile,
     "--out {1}: a file, not a folder (name a folder for the log, the summary and the pictures; "
     "it is made when it does not exist)"},
    {kOutCannotMake, "--out {1}: cannot make the folder: {2}"},
    {kNoExport, "the DLL has no export {1}; what needs it is left out"},
    {kUnexpectedFailure, "unexpected failure"},
    {kNeedsValue, "{1}: needs a value ({2})"},
    {kWhatFolder, "a folder"},
    {kWhatSeconds, "seconds from 0.1 to 86400"},
    {kWhatObjectNumber, "an object number, -32768 to 32767"},
    {kWhatTileFlag, "0 or 1"},
    {kWhatTick, "milliseconds from 10 to 10000"},
    {kWhatMode, "the commanded mode, 0 to 3"},
    {kWhatOutputs, "three states, as 101"},
    {kNotWholeNumber, "{1} {2}: not a whole number"},
    {kNotNumber, "{1} {2}: not a number"},
    {kOutOfRange, "{1} {2}: out of range ({3})"},
    {kUnknownOption, "{1}: unknown option"},
    {kSecondConfiguration, "{1}: a second configuration (one is read: {2})"},
    {kKeyNotForm, "--key {1}: not SECONDS:NUMBER:KEY"},
    {kKeyBadTime, "--key {1}: the time is not seconds from 0 to 86400"},
    {kKeyBadNumber, "--key {1}: the object number is not a whole number from -32768 to 32767"},
    {kKeyBadKey, "--key {1}: the key is none of F T C L R G H A D S"},
    {kFrameNotForm, "--frame {1}: not SECONDS:NUMBER:HEX"},
    {kClickNotForm, "--click {1}: not SECONDS:NUMBER:TEXT (a control's text, as Выход 2)"},
    {kClickTooEarly,
     "--click {1}: the control window opens {2} s into the run; a click comes later"},
    {kOutputsNotForm, "--outputs {1}: not three states 0 or 1, as 101"},
    {kUnknownDecodeOption, "{1}: unknown option of decode"},
    {kDecodeNoBytes, "decode: no bytes given"},
    {kNoConfiguration, "no configuration file given"},
    {kWindowNoObject, "--window {1}: no object has this number"},
    {kKeyNoObject, "--key {1}: no object has the number {2}"},
    {kFrameNoObject, "--frame {1}: no object has the number {2}"},
    {kClickNeedsWindow, "--click {1}: clicks need the object's control window open (--window {2})"},
    {kWindowTitle, "Host simulator: ТОРАН-1 cabinets"},
    {kKeyHelp1,
     "Keys for the selected cabinet: F fault, T tamper, C check, L link, R repoll, G garble,"},
    {kKeyHelp2,
     "H short reply, A other cabinet, D late reply; Enter control window, S save map, Tab next"},
    {kSelected, "Selected {1}"},
    {kNoControlWindow, "No control window: see the exchange log"},
    {kMapSaved, "Map saved as map.bmp"},
    {kFileNotSaved, "{1} could not be saved{2}"},
    {kRunStopped, "the run is stopped"},
    {kCannotMakeBitmap, "cannot make the map bitmap ({1} x {2}): {3}"},
    {kCannotCreateWindow,
     "cannot create the map window{1}; it needs a display, also in a run with --seconds (under "
     "Wine: an X server in DISPLAY, e.g. Xvfb :1 and DISPLAY=:1; on Windows: a desktop session, "
     "not a service)"},
    {kNoReasonGiven, " (no reason given)"},
    {kSummaryObject, "{1}: {2}, outputs {3} (commanded {4}, in the cabinet {5}), {6}, {7}; {8}"},
    {kSummaryCounts, "{1} requests, {2} replies taken, {3} refused, {4} unanswered"},
    {kSummaryInAll, "In all: {1}"},
    {kSummaryNoExport, "The DLL has no export {1}"},
    {kNoAlarms, "no alarms"},
    {kAlarms, "alarms: {1}"},
    {kAlarmFault, "fault"},
    {kAlarmTamper, "tamper"},
    {kAlarmCheck, "check {1}"},
    {kClickNamesNothing,
     "{1}: the control window of {2} has no control and no mode-list item \"{3}\" (its "
     "controls: {4}; its mode list: {5})"},
};

}  // namespace toran::host_simulator
