#pragma once
// The text formats of the machine the code runs on: the user's regional formats on Windows,
// the fixed fallback natively (platform/locale_formats.h), read when a text needs them.
#include <string>

#include "platform/locale_formats.h"
#include "presentation/text_formats.h"

namespace toran::presentation {

class SystemTextFormats final : public TextFormats {
 public:
  std::string LongTime(DateTime v) const override { return platform::LongTimeText(v); }
  std::string ShortDate(DateTime v) const override { return platform::ShortDateText(v); }
  std::string DecimalSeparator() const override { return platform::DecimalSeparator(); }
};

}  // namespace toran::presentation
