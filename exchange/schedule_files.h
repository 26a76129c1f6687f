#pragma once
// The file system as the schedule reader sees it. Paths are the host's Windows-1251 bytes; the
// platform side turns them into its own form. The Win32 side opens read-only with no sharing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace toran::exchange {

// An open schedule file, read front to back at its file pointer; it is closed when this object
// goes.
class ScheduleFile {
 public:
  virtual ~ScheduleFile() = default;
  // Reads up to into.size() bytes at the file pointer in one system call and moves the pointer
  // past them; returns the number of bytes read. Fewer than asked only at the end of the file or
  // on a read error (then 0).
  virtual std::size_t Read(std::span<std::uint8_t> into) = 0;
  // Moves the file pointer to offset, which may lie past the end (a read there gives nothing);
  // false when the system refuses.
  virtual bool Seek(std::uint64_t offset) = 0;
};

// A file opened, or the system's error code (e.g. ERROR_SHARING_VIOLATION) when it could not be.
struct OpenedScheduleFile {
  std::unique_ptr<ScheduleFile> file;
  std::uint32_t error = 0;
};

class ScheduleFileSystem {
 public:
  // Whether path names an existing file (not a directory).
  virtual bool Exists(std::string_view path) = 0;
  // Opens path for reading only, without sharing.
  virtual OpenedScheduleFile Open(std::string_view path) = 0;

 protected:
  ~ScheduleFileSystem() = default;
};

}  // namespace toran::exchange
