// The Win32 schedule file access: the existence test opens the file and the open that follows
// takes it; every other answer is the one an attribute query gives. Reads at the file pointer
// and after a seek give the file's bytes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "exchange/system_schedule_files.h"
#include "platform/win32/unique_handle.h"

namespace {

using toran::exchange::SystemScheduleFiles;
using toran::platform::UniqueFile;

std::wstring TempPath(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder, n) + name;
}

// The temporary folder's path is plain ASCII: its Windows-1251 bytes are its characters.
std::string HostPath(const std::wstring& path) {
  return std::string(path.begin(), path.end());
}

class ScheduleFilesWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_.resize(300000);
    std::mt19937 random(5);
    for (auto& b : bytes_) b = static_cast<std::uint8_t>(random());
    const UniqueFile h(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(h);
    DWORD wrote = 0;
    WriteFile(h.get(), bytes_.data(), static_cast<DWORD>(bytes_.size()), &wrote, nullptr);
  }
  void TearDown() override { DeleteFileW(path_.c_str()); }

  // Whether another program could open the file now.
  bool OthersCanOpen() const {
    const UniqueFile h(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(h);
  }

  const std::wstring path_ = TempPath(L"toran_schedule_files_test.bin");
  std::vector<std::uint8_t> bytes_;
};

// Guards the existence test against answering otherwise than the attributes did, and against
// taking a pipe or a device for a file.
TEST_F(ScheduleFilesWin32, ExistsAnswersAsTheAttributes) {
  const wchar_t* pipe_name = L"\\\\.\\pipe\\toran_schedule_files_test";
  const UniqueFile pipe(CreateNamedPipeW(pipe_name, PIPE_ACCESS_DUPLEX,
                                         PIPE_TYPE_BYTE | PIPE_NOWAIT, 8, 512, 512, 0, nullptr));
  ASSERT_TRUE(pipe);
  const struct {
    const char* name;
    std::string path;
    bool exists;
  } kRows[] = {
      {"existing file", HostPath(path_), true},
      {"missing file", HostPath(TempPath(L"toran_no_such_schedule.bin")), false},
      {"missing folder", HostPath(TempPath(L"toran_no_such_folder\\schedule.bin")), false},
      {"folder", HostPath(TempPath(L"")), false},
      {"folder without a slash", "C:\\windows", false},
      {"wildcard", HostPath(TempPath(L"toran_*.bin")), false},
      {"named pipe", HostPath(pipe_name), false},
      {"console", "CON", false},
      {"console input", "CONIN$", false},
      {"null device", "NUL", false},
      {"null device in a folder", "C:\\windows\\NUL", false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    SystemScheduleFiles files;
    EXPECT_EQ(files.Exists(row.path), row.exists);
  }
}

TEST_F(ScheduleFilesWin32, OpenTakesTheFileTheTestOpened) {
  {
    SystemScheduleFiles files;
    ASSERT_TRUE(files.Exists(HostPath(path_)));
    EXPECT_FALSE(OthersCanOpen());  // held without sharing from the test on
    auto opened = files.Open(HostPath(path_));
    ASSERT_NE(opened.file, nullptr);
    EXPECT_EQ(opened.error, 0u);
    EXPECT_FALSE(OthersCanOpen());
  }
  EXPECT_TRUE(OthersCanOpen());
  {
    SystemScheduleFiles files;  // tested, never opened: closed with the object
    ASSERT_TRUE(files.Exists(HostPath(path_)));
  }
  EXPECT_TRUE(OthersCanOpen());
  SystemScheduleFiles files;  // an open of another path opens that path
  ASSERT_TRUE(files.Exists(HostPath(path_)));
  EXPECT_NE(files.Open("C:\\windows\\win.ini").file, nullptr);
}

TEST_F(ScheduleFilesWin32, FileHeldByAnotherProgramExistsButDoesNotOpen) {
  UniqueFile held(CreateFileW(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);
  SystemScheduleFiles files;
  EXPECT_TRUE(files.Exists(HostPath(path_)));
  auto opened = files.Open(HostPath(path_));
  held.reset();
  EXPECT_EQ(opened.file, nullptr);
  EXPECT_EQ(opened.error, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
}

// Guards the reads at the file pointer and the seeks against reading anywhere but where asked.
TEST_F(ScheduleFilesWin32, ReadsGiveTheBytesAtTheFilePointer) {
  SystemScheduleFiles files;
  auto opened = files.Open(HostPath(path_));
  ASSERT_NE(opened.file, nullptr);
  const struct {
    const char* name;
    std::int64_t seek;  // -1: read on from where the last read ended
    std::uint64_t offset;
    std::size_t length;
  } kRows[] = {
      {"head", -1, 0, 4096},
      {"right after it", -1, 4096, 100},
      {"back to the start", 0, 0, 10},
      {"far on", 200000, 200000, 5000},
      {"right after a seek and a read", -1, 205000, 700},
      {"past the pointer", 250000, 250000, 8},
      {"up to the end", 299990, 299990, 100},
      {"at the end", -1, 300000, 4},
      {"after the end", 300010, 300010, 4},
      {"after a short read", 12, 12, 3},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    if (row.seek >= 0) {
      ASSERT_TRUE(opened.file->Seek(static_cast<std::uint64_t>(row.seek)));
    }
    std::vector<std::uint8_t> into(row.length);
    const std::size_t want =
        row.offset >= bytes_.size()
            ? 0
            : std::min<std::size_t>(row.length,
                                    bytes_.size() - static_cast<std::size_t>(row.offset));
    ASSERT_EQ(opened.file->Read(into), want);
    EXPECT_TRUE(std::equal(into.begin(), into.begin() + want, bytes_.begin() + row.offset));
  }
}

}  // namespace
