// The device description against the bytes the host must receive.
#include "device/catalogue.h"

#include <gtest/gtest.h>

#include "tests/common/expected_catalogue.h"

namespace {

TEST(Catalogue, DeviceType) {
  EXPECT_STREQ(toran::device::DeviceTypeText(), expected::kDeviceType);
}

// Pack 0 is walked by index, so the expected rows must stand in the parameters' own order. A
// swapped pair fails at both of its indices, and the trace names each.
TEST(Catalogue, EveryParameterOfPack0) {
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(toran::device::ParamDescription(0, i), expected::kParams[i].caption);
    EXPECT_EQ(toran::device::IsParamVisible(0, i), expected::kParams[i].visible);
  }
}

TEST(Catalogue, PacksAndExternalParameter) {
  for (const auto& row : expected::kPackCases) {
    SCOPED_TRACE(row.pack);
    EXPECT_STREQ(toran::device::PackDescription(row.pack), row.description);
    EXPECT_EQ(toran::device::ParamCount(row.pack), row.count);
  }
  for (const auto& row : expected::kExtCases) {
    SCOPED_TRACE(row.index);
    EXPECT_STREQ(toran::device::ExtParamDescription(row.index), row.description);
  }
}

// The null check is an ASSERT and comes before the text comparison, so a lookup that returns no
// text ends the test there instead of being reported as a wrong caption.
TEST(Catalogue, OutsideTheTables) {
  for (const auto& row : expected::kEdgeCases) {
    SCOPED_TRACE(row.name);
    const char* text = toran::device::ParamDescription(row.pack, row.index);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, row.description);
    // The expected visibility is compared with 0 first, so any nonzero value in the row counts as
    // visible.
    EXPECT_EQ(toran::device::IsParamVisible(row.pack, row.index), row.visible != 0);
  }
}

}  // namespace
