#pragma once
// The user's regional formats that the parameter texts need, handed in by the caller: the
// platform's in the DLL, fixed ones in tests. Texts are Windows-1251; a date-time that cannot
// be converted gives the empty text.
#include <string>

#include "host_interface/date_time.h"

namespace toran::presentation {

class TextFormats {
 public:
  virtual std::string LongTime(DateTime v) const = 0;
  virtual std::string ShortDate(DateTime v) const = 0;
  virtual std::string DecimalSeparator() const = 0;

 protected:
  ~TextFormats() = default;
};

}  // namespace toran::presentation
