#include <windows.h>

#include <string>

#include "platform/schedule_files.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win1251_conversion.h"

namespace toran::platform {
namespace {

// CreateFileW gives INVALID_HANDLE_VALUE on failure; the owner holds only real handles.
using UniqueFile = UniqueHandle<HANDLE, &CloseHandle>;

class Win32ScheduleFile final : public exchange::ScheduleFile {
 public:
  explicit Win32ScheduleFile(UniqueFile file) : file_(std::move(file)) {}

  // A plain ReadFile at the file pointer: under Wine a read at an OVERLAPPED offset on a
  // synchronous handle costs about ten times as much.
  std::size_t Read(std::span<std::uint8_t> into) override {
    if (into.empty()) return 0;
    DWORD read = 0;
    if (!ReadFile(file_.get(), into.data(), static_cast<DWORD>(into.size()), &read, nullptr))
      return 0;
    return read;
  }

  bool Seek(std::uint64_t offset) override {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN) != FALSE;
  }

 private:
  UniqueFile file_;
};

// No sharing: the open fails while another program holds the file, and no other program can
// open it while it is read.
exchange::OpenedScheduleFile OpenForReading(const std::wstring& wide) {
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {nullptr, GetLastError()};
  UniqueFile owned(handle);
  return {std::make_unique<Win32ScheduleFile>(std::move(owned)), 0};
}

}  // namespace

// An opened path names an existing file: CreateFileW opens no directory without
// FILE_FLAG_BACKUP_SEMANTICS. A path that names nothing fails with one of the two not-found
// errors. Any other failure (held open, access denied, a directory) leaves the answer to the
// attributes, and the Open that follows tries again and reports the system's reason.
bool SystemScheduleFiles::Exists(std::string_view path) {
  tested_file_.reset();
  tested_path_.clear();
  const std::wstring wide = WideFromWin1251(path);
  if (wide.empty()) return false;
  exchange::OpenedScheduleFile opened = OpenForReading(wide);
  if (opened.file) {
    tested_file_ = std::move(opened.file);
    tested_path_ = path;
    return true;
  }
  if (opened.error == ERROR_FILE_NOT_FOUND || opened.error == ERROR_PATH_NOT_FOUND) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

exchange::OpenedScheduleFile SystemScheduleFiles::Open(std::string_view path) {
  if (tested_file_ && path == tested_path_) {
    tested_path_.clear();
    return {std::move(tested_file_), 0};
  }
  const std::wstring wide = WideFromWin1251(path);
  if (wide.empty()) return {nullptr, ERROR_FILE_NOT_FOUND};
  return OpenForReading(wide);
}

}  // namespace toran::platform
