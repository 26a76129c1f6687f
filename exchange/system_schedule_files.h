#pragma once
// The system's file access for the schedule reader. Paths arrive as the host's Windows-1251
// bytes. Win32: converted with code page 1251 (whatever the system's ANSI code page) and opened
// with the wide API, read-only and with no sharing. POSIX: the bytes are the path as they are.
#include <memory>
#include <string>
#include <string_view>

#include "exchange/schedule_files.h"

namespace toran::exchange {

class SystemScheduleFiles final : public exchange::ScheduleFileSystem {
 public:
  bool Exists(std::string_view path) override;
  exchange::OpenedScheduleFile Open(std::string_view path) override;

#if defined(_WIN32)
 private:
  // Win32 tests existence by opening the file, and the Open that follows for the same path
  // takes that file: one open instead of an attribute query and an open, each a costly trip
  // to the system. A file not taken is closed with this object.
  std::string tested_path_;
  std::unique_ptr<exchange::ScheduleFile> tested_file_;
#endif
};

}  // namespace toran::exchange
