#pragma once
// The system's file access for the schedule reader. Paths arrive as the host's Windows-1251
// bytes. Win32: converted with code page 1251 (whatever the system's ANSI code page) and opened
// with the wide API, read-only and with no sharing. POSIX: the bytes are the path as they are.
#include <string_view>

#include "exchange/schedule_files.h"

namespace toran::platform {

class SystemScheduleFiles final : public exchange::ScheduleFileSystem {
 public:
  bool Exists(std::string_view path) override;
  exchange::OpenedScheduleFile Open(std::string_view path) override;
};

}  // namespace toran::platform
