// The handle owners take each opening call's result as it comes: the value a failed call gives
// leaves the owner empty, whichever it is (null, INVALID_HANDLE_VALUE), and a handle that was
// opened is closed once, when its owner goes.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <tlhelp32.h>

#include <functional>
#include <string>

#include "platform/win32/unique_handle.h"

namespace {

using toran::platform::UniqueFile;
using toran::platform::UniqueKernelHandle;
using toran::platform::UniqueSnapshot;

std::wstring TempPath(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder, n) + name;
}

HANDLE OpenExclusive(const std::wstring& path, DWORD disposition) {
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Guards against an owner that takes a failed call's value for a handle (and so reads from it,
// or closes it), and against one that takes a real handle for none.
TEST(UniqueHandle, FailedAndSucceededOpens) {
  const std::wstring path = TempPath(L"toran_unique_handle_test.bin");
  const std::wstring missing = TempPath(L"toran_no_such_folder\\file.bin");
  struct Row {
    const char* name;
    std::function<bool()> owner_holds;  // opens, owns, and says whether the owner holds a handle
    bool opened;
  };
  const Row rows[] = {
      {"CreateFileW of a missing file",
       [&] { return static_cast<bool>(UniqueFile(OpenExclusive(missing, OPEN_EXISTING))); },
       false},
      {"CreateFileW of a new file",
       [&] { return static_cast<bool>(UniqueFile(OpenExclusive(path, CREATE_ALWAYS))); }, true},
      {"CreateNamedPipeW of a bad name",
       [] {
         return static_cast<bool>(UniqueFile(CreateNamedPipeW(
             L"\\\\.\\pipe\\", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 512, 512, 0, nullptr)));
       },
       false},
      {"CreateToolhelp32Snapshot of no process",
       [] {
         return static_cast<bool>(
             UniqueSnapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0x7FFFFFF0)));
       },
       false},
      {"CreateToolhelp32Snapshot of the threads",
       [] {
         return static_cast<bool>(UniqueSnapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0)));
       },
       true},
      {"OpenThread of no thread",
       [] {
         return static_cast<bool>(UniqueKernelHandle(OpenThread(SYNCHRONIZE, FALSE, 0x7FFFFFF0)));
       },
       false},
      {"CreateEventW",
       [] {
         return static_cast<bool>(
             UniqueKernelHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)));
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.owner_holds(), row.opened);
  }
  // The new file's owner closed it: it opens without sharing again, and its owner closes it too.
  {
    const UniqueFile again(OpenExclusive(path, OPEN_EXISTING));
    EXPECT_TRUE(again);
  }
  const UniqueFile last(OpenExclusive(path, OPEN_EXISTING));
  EXPECT_TRUE(last);
  DeleteFileW(path.c_str());
}

}  // namespace
