// The description exports through the real DLL: results, and the argument bytes each removes.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/common/expected_catalogue.h"
#include "tests/wine/plugin_library.h"

namespace {

using wine_host::PluginLibrary;
using wine_host::Word;

// The exports leave a text's address in EAX. The string belongs to the DLL, so the pointer may be
// used only while the library is loaded.
const char* Text(const wine_host::CallOutcome& r) {
  return reinterpret_cast<const char*>(r.eax);
}

class Description : public ::testing::Test {
 protected:
  PluginLibrary dll;
  void SetUp() override { ASSERT_TRUE(dll.loaded()) << "toran_01_razid.dll not found"; }
};

TEST_F(Description, NoArgumentExports) {
  auto type = dll.Call("GetDescription", {});
  // The callee takes its own arguments off the stack, 4 bytes for each Word: 0 here, 4 for one
  // argument, 8 for two.
  EXPECT_EQ(type.removed, 0);
  EXPECT_STREQ(Text(type), expected::kDeviceType);
  auto packs = dll.Call("GetPackCount", {});
  EXPECT_EQ(packs.removed, 0);
  EXPECT_EQ(packs.eax, 1u);
  auto ext = dll.Call("GetExtParamCount", {});
  EXPECT_EQ(ext.removed, 0);
  EXPECT_EQ(ext.eax, 1u);
}

TEST_F(Description, PacksAndExternalParameter) {
  for (const auto& row : expected::kPackCases) {
    SCOPED_TRACE(row.pack);
    auto d = dll.Call("GetPackDescription", {Word(row.pack)});
    EXPECT_EQ(d.removed, 4);
    EXPECT_STREQ(Text(d), row.description);
    auto n = dll.Call("GetParamCount", {Word(row.pack)});
    EXPECT_EQ(n.removed, 4);
    EXPECT_EQ(static_cast<int>(n.eax), row.count);
  }
  for (const auto& row : expected::kExtCases) {
    SCOPED_TRACE(row.index);
    auto d = dll.Call("GetExtParamDescription", {Word(row.index)});
    EXPECT_EQ(d.removed, 4);
    EXPECT_STREQ(Text(d), row.description);
  }
}

TEST_F(Description, EveryParameter) {
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    auto d = dll.Call("GetParamDescription", {Word(0), Word(i)});
    EXPECT_EQ(d.removed, 8);
    EXPECT_STREQ(Text(d), expected::kParams[i].caption);
    auto v = dll.Call("isParamVisible", {Word(0), Word(i)});
    EXPECT_EQ(v.removed, 8);
    // True is -1, all 32 bits set, so the register is read as signed and compared exactly, not
    // just tested for nonzero.
    EXPECT_EQ(static_cast<std::int32_t>(v.eax), expected::kParams[i].visible ? -1 : 0);
  }
}

TEST_F(Description, OutsideTheTables) {
  for (const auto& row : expected::kEdgeCases) {
    SCOPED_TRACE(row.name);
    auto d = dll.Call("GetParamDescription", {Word(row.pack), Word(row.index)});
    // A pack or index outside the tables must still yield an address. A null ends the test here
    // and leaves the later rows unchecked.
    ASSERT_NE(d.eax, 0u);
    EXPECT_STREQ(Text(d), row.description);
    auto v = dll.Call("isParamVisible", {Word(row.pack), Word(row.index)});
    EXPECT_EQ(static_cast<std::int32_t>(v.eax), row.visible);
  }
}

// A text stays where it is for as long as the library is loaded.
TEST_F(Description, TextsAreConstants) {
  // Addresses are compared, not contents: asking for parameter 6 in between must not move the text
  // of parameter 5.
  auto first = dll.Call("GetParamDescription", {Word(0), Word(5)});
  dll.Call("GetParamDescription", {Word(0), Word(6)});
  auto again = dll.Call("GetParamDescription", {Word(0), Word(5)});
  EXPECT_EQ(first.eax, again.eax);
}

}  // namespace

namespace {

// The version record: file version 1.0.1.1, Russian in code page 1251, empty text fields.
TEST(VersionRecord, FileVersionAndLanguage) {
  wine_host::PluginLibrary dll;
  ASSERT_TRUE(dll.loaded());
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(dll.module(), path, MAX_PATH), 0u);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, info.data()));

  // VerQueryValueW hands back pointers into info, so they are good only while that vector lives.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // Each half packs two 16-bit numbers, high word first: 0x00010000 is 1.0 and 0x00010001 is 1.1,
  // together 1.0.1.1.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00010001u);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // The length is in bytes: one language and code page pair takes 4, and both words are read
  // below.
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[0], 0x0419);
  EXPECT_EQ(translation[1], 1251);

  wchar_t* text = nullptr;
  // The block is named by the same pair in hex: 0419, then 04E3, which is 1251. An absent field
  // passes; a present one must be empty.
  if (VerQueryValueW(info.data(), L"\\StringFileInfo\\041904E3\\FileDescription",
                     reinterpret_cast<void**>(&text), &length)) {
    EXPECT_TRUE(length == 0 || text[0] == L'\0');
  }
}

}  // namespace
