#include <windows.h>

#include <string>

#include "exchange/system_schedule_files.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win1251_conversion.h"

namespace toran::exchange {
using platform::UniqueFile;
using platform::WideFromWin1251;

namespace {

// The reason given when the path opened names no disk file (a pipe, a console, a device).
constexpr DWORD kNotADiskFile = ERROR_BAD_FILE_TYPE;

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
// open it while it is read. The path comes from the host's configuration but is opened with the
// host's account: a named pipe's server may only identify that account, never impersonate it,
// and only a disk file is taken (a pipe, a console or another device is no schedule file; paths
// on network shares are disk files and stay allowed).
exchange::OpenedScheduleFile OpenForReading(const std::wstring& wide) {
  toran::platform::UniqueFile file(CreateFileW(
      wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
  if (!file) return {nullptr, GetLastError()};
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return {nullptr, kNotADiskFile};
  return {std::make_unique<Win32ScheduleFile>(std::move(file)), 0};
}

// Whether a path that could not be opened for reading still names a disk file (one held by
// another program, or not readable by this account), asked without reading: an open for no
// data access passes another program's no-sharing hold. What it cannot open, or finds to be a
// directory or a device, is no schedule file.
bool NamesDiskFile(const std::wstring& wide) {
  const UniqueFile file(
      CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
  if (!file) {
    // Access to the file's attributes may be denied as well: the attributes then decide.
    if (GetLastError() != ERROR_ACCESS_DENIED) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  return GetFileType(file.get()) == FILE_TYPE_DISK;
}

}  // namespace

// An opened path names an existing file: CreateFileW opens no directory without
// FILE_FLAG_BACKUP_SEMANTICS. A path that names nothing fails with one of the two not-found
// errors. Any other failure (held open, access denied, a directory, a device) leaves the answer
// to a look at the path without reading, and the Open that follows tries again and reports the
// system's reason.
bool SystemScheduleFiles::Exists(std::string_view path) {
  tested_file_.reset();
  tested_path_.clear();
  const std::wstring wide = toran::platform::WideFromWin1251(path);
  if (wide.empty()) return false;
  exchange::OpenedScheduleFile opened = OpenForReading(wide);
  if (opened.file) {
    tested_file_ = std::move(opened.file);
    tested_path_ = path;
    return true;
  }
  if (opened.error == ERROR_FILE_NOT_FOUND || opened.error == ERROR_PATH_NOT_FOUND ||
      opened.error == kNotADiskFile)
    return false;
  return NamesDiskFile(wide);
}

exchange::OpenedScheduleFile SystemScheduleFiles::Open(std::string_view path) {
  if (tested_file_ && path == tested_path_) {
    tested_path_.clear();
    return {std::move(tested_file_), 0};
  }
  const std::wstring wide = toran::platform::WideFromWin1251(path);
  if (wide.empty()) return {nullptr, ERROR_FILE_NOT_FOUND};
  return OpenForReading(wide);
}

}  // namespace toran::exchange
