#pragma once
// What describe_device says to its user: its usage, its messages and the headings of the
// device's description, one catalogue per language (describe_texts_en.cpp,
// describe_texts_ru.cpp). The DLL's own texts come from the DLL.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/texts.h"

namespace toran::describe {

enum class DescribeText {
  kUsage,
  kUnknownArgument,
  kNoExport,
  kDeviceType,
  kExternalParameter,
  kPack,
  kVisible,
  kHidden,
  kCount
};

TORAN_TEXT_CATALOGUE(DescribeText, kDescribeTextsEnglish, kDescribeTextsRussian, kDescribeCatalogue)

}  // namespace toran::describe
