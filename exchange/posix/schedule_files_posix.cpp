/*
 * Implements schedule file access with POSIX calls. Open hands the descriptor to a
 * PosixScheduleFile, which closes it when destroyed; a failed open gives a null file and the errno
 * value.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <string>

#include "exchange/system_schedule_files.h"

namespace toran::exchange {
namespace {

// POSIX has no share modes: the file is opened read-only and nothing more.
class PosixScheduleFile final : public exchange::ScheduleFile {
 public:
  explicit PosixScheduleFile(int fd) : fd_(fd) {}
  ~PosixScheduleFile() override { close(fd_); }
  // A copy would close the same descriptor a second time.
  PosixScheduleFile(const PosixScheduleFile&) = delete;
  PosixScheduleFile& operator=(const PosixScheduleFile&) = delete;

  std::size_t Read(std::span<std::uint8_t> into) override {
    const ssize_t got = read(fd_, into.data(), into.size());
    // A read error looks like the end of the file: both give 0.
    return got < 0 ? 0 : static_cast<std::size_t>(got);
  }

  bool Seek(std::uint64_t offset) override {
    // The range is checked before the cast because off_t is signed.
    return offset <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) &&
           lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
  }

 private:
  int fd_;
};

}  // namespace

bool SystemScheduleFiles::Exists(std::string_view path) {
  // A string_view need not end in a zero byte, which stat requires.
  const std::string name(path);
  struct stat st {};
  return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

exchange::OpenedScheduleFile SystemScheduleFiles::Open(std::string_view path) {
  const std::string name(path);
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {nullptr, static_cast<std::uint32_t>(errno)};
  return {std::make_unique<PosixScheduleFile>(fd), 0};
}

}  // namespace toran::exchange
