#pragma once
// The texts of the two text exports, built into the caller's buffer (its old text replaced).
// The buffer keeps its capacity from call to call, so a text of the usual length costs no
// allocation. All texts are Windows-1251.
#include <string>

#include "host_interface/date_time.h"
#include "host_interface/host_records.h"
#include "presentation/text_formats.h"

namespace toran::presentation {

// GetParam's text of parameter index of the object's pack: mostly the host's caption of the
// record and a word for its value. Pack 0 alone is defined, with the indices piTime to
// piTamper; any other pack or index gives the empty text and reads no record.
void BuildParamText(const TObjectRec& object, int pack, int index, const TextFormats& formats,
                    std::string& out);

// GetParamString's text of a value v of parameter index of pack, without a caption. Any pack
// and index: a pack other than 0, and the indices without words of their own, give the number
// text of v.
void BuildParamStringText(int pack, int index, double v, const TextFormats& formats,
                          std::string& out);

// Appends the time of day of v in the long time format, two spaces, the date of v in the short
// date format and "г."; nothing when the formats cannot convert v.
void AppendDateTimeText(DateTime v, const TextFormats& formats, std::string& out);

}  // namespace toran::presentation
