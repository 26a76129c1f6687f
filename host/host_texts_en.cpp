// The shared host texts in English (host_texts.h).
#include "host/host_texts.h"

namespace toran::host {

using enum HostText;

// Gives the English wording of each HostText key, in the order of the enum. A number in braces
// picks an argument from the list handed to Say, whatever its place in the sentence:
// kCapacityOfLine is given the line, the unserved and all objects, so L, 2 and 5 read "2 of 5 on
// L". Renumbering a text therefore means changing its callers and the Russian table too. Texts
// that begin with "; " are tails: CapacityText appends kCapacityServed or kCapacityUnserved
// straight after kCapacityLines. The array's length comes from kCount, so a surplus entry does not
// compile; a new key needs its entry in both languages.
const TextEntry<HostText> kHostTextsEnglish[static_cast<std::size_t>(HostText::kCount)] = {
    {kUnknownSection, "unknown section {1} (expected [object])"},
    {kMalformedLine, "malformed line \"{1}\" (expected key = value)"},
    {kNoKeyBeforeEquals, "malformed line: no key before \"=\""},
    {kKeyBeforeFirstObject, "\"{1}\" before the first [object]"},
    {kKeyGivenTwice, "\"{1}\" given twice for this object"},
    {kObjectLacksKey, "this [object] has no \"{1}\""},
    {kNumberTaken, "number {1} is already that of the object at line {2}"},
    {kNoObject, "no [object] in the file"},
    {kAddressTaken, "address \"{1}\" is already that of the object at line {2} on {3}"},
    {kPortSettingsDisagree, "the port's settings disagree with line {1}: {2} against {3}"},
    {kBadValue, "bad value \"{1}\" for {2} ({3})"},
    {kBadFrameValue, "bad value \"{1}\" for {2} ({3}; frames in hex, separated by ;)"},
    {kNameTooLong, "name too long ({1} characters, at most {2} Windows-1251 characters)"},
    {kAddressTooLong, "address too long ({1} characters, at most {2})"},
    {kUnknownCheck, "unknown check \"{1}\" (InA ... OutC2)"},
    {kUnknownKey, "unknown key \"{1}\""},
    {kAndMore, "and {1} more"},
    {kExpectNumberOfObject, "a whole number from -32768 to 32767"},
    {kExpectPosition, "two whole numbers x y from 0 to 4000"},
    {kExpectMode, "autonomous, coordinated, dispatcher, independent or 0 to 3"},
    {kExpectThreeStates, "three states 0 or 1"},
    {kExpectSeconds, "seconds, above 0"},
    {kExpectNumber, "a number"},
    {kExpectCheckMode, "a check mode: 0 normal, 1 inverse, 2 off"},
    {kExpectTamperMode, "a tamper mode: 0, 1 or 2"},
    {kExpectNumberOrNone, "a number or none"},
    {kExpectFaultCode, "a fault code from 0 to 65535"},
    {kExpectOpenOrClosed, "open or closed"},
    {kExpectCabinetLink, "ok, lost or lost_after N"},
    {kExpectReplyCount, "a count of replies"},
    {kExpectFrames, "frames in hex, separated by ;"},
    {kExpectShortReplies, "a count of replies, then their length, 1 to 19 bytes (default 12)"},
    {kExpectExchangeLog, "an exchange log file"},
    {kExpectMilliseconds, "milliseconds from 1 to 60000"},
    {kLinkSerialForm, "expected serial PORT BAUD [FORMAT], e.g. serial COM3 9600 8N1"},
    {kLinkBadBaud, "baud rate \"{1}\" is no whole number from 50 to 4000000"},
    {kLinkBadFormat,
     "format \"{1}\" is not data bits 5 to 8, parity N, E or O, stop bits 1 or 2 (8N1)"},
    {kLinkTcpForm, "expected tcp HOST:PORT, e.g. tcp 192.168.0.7:4001"},
    {kLinkBadPort, "port \"{1}\" is no number from 1 to 65535"},
    {kLinkUnknownKind, "expected emulator, serial PORT BAUD [FORMAT] or tcp HOST:PORT"},
    {kHexNotHex, "\"{1}\" is not hex"},
    {kHexOddDigits,
     "\"{1}\" has {2} hex digits, an odd number: a byte is two digits (a digit is missing or "
     "extra)"},
    {kHexNoBytes, "no bytes given"},
    {kWhatConfiguration, "a configuration"},
    {kFileIsUtf16, "the file is UTF-16 text, not UTF-8 (save it as UTF-8)"},
    {kFileIsBinary, "a binary file, not {1} (it holds zero bytes)"},
    {kFileIsNotUtf8,
     "the file is not UTF-8 text (save it as UTF-8; the first byte that is not is on this "
     "line)"},
    {kReportObjectLine, "line {1}"},
    {kReportOnTheGrid, "on the map's grid"},
    {kReportNone, "none"},
    {kReportOwnReplies, "none: the cabinet's own replies"},
    {kReportReplayReplies, "{1} replies from it, once through"},
    {kCapacityNoLines, "capacity: no real line, every object is a built-in emulated cabinet"},
    {kCapacityLines,
     "capacity: {1} line(s), {2} object(s) on them; the busiest, {3}, is asked for {4} "
     "exchanges a second by its poll periods and carries at most {5}"},
    {kCapacityServed, "; every object is served"},
    {kCapacityUnserved,
     "; {1} object(s) cannot be served, their turns on the line coming later than their poll "
     "period and failure limit allow (shown as without link while so): {2}"},
    {kCapacityOfLine, "{2} of {3} on {1}"},
    {kCannotLoadDll, "cannot load toran_01_razid.dll: {1}"},
    {kDllNotBeside,
     "; it is not beside this program ({1}): put toran_01_razid.dll there, as in the release "
     "archive"},
    {kDllNeedsLibrary,
     "; the DLL is in {1}, but a system library it needs is missing: it needs only kernel32, "
     "user32, gdi32, comctl32 and msvcrt"},
    {kDllNot32Bit,
     "; the toran_01_razid.dll found is not a 32-bit Windows DLL (a 64-bit build or a damaged "
     "file): use the one of the release archive"},
    {kDllInitFailed, "; the DLL refused to start in this process"},
    {kDllNotBesideShort, "; it is not beside this program ({1})"},
};

}  // namespace toran::host
