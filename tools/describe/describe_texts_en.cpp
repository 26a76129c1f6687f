// describe_device's texts in English (describe_texts.h).
#include "tools/describe/describe_texts.h"

namespace toran::describe {

using enum DescribeText;

// Holds the English wording that Describe prints around the DLL's own texts. Describe passes kPack
// the pack's index, its caption and its parameter count, in that order, as {1}, {2} and {3}.
// kVisible and kHidden form a column padded to 8 characters, so a longer word would push the
// parameter names out of line. kUsage brings its own final line break.
const host::TextEntry<DescribeText>
    kDescribeTextsEnglish[static_cast<std::size_t>(DescribeText::kCount)] = {
        {kUsage,
         "usage: describe_device [--help]\n"
         "  loads toran_01_razid.dll from its folder or the DLL search path and prints the\n"
         "  device's type text, its pack, its external parameter and its 24 parameters with\n"
         "  their visibility, as the description exports give them\n"
         "exit codes: 0 done; 1 the DLL could not be loaded or lacks an export; 2 a mistake in\n"
         "            the command line\n"
         "language: Russian for a Russian user interface, English otherwise;\n"
         "          TORAN_LANGUAGE=en or ru chooses\n"},
        {kUnknownArgument, "{1}: unknown argument"},
        {kNoExport, "the DLL has no export {1}"},
        {kDeviceType, "Device type: {1}"},
        {kExternalParameter, "External parameter {1}: {2}"},
        {kPack, "Pack {1}: {2}, {3} parameters"},
        {kVisible, "visible"},
        {kHidden, "hidden"},
};

}  // namespace toran::describe
