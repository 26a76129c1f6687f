#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "host/log_file.h"
#include "host/system_reason.h"

namespace toran::host {
namespace {

// Closes the descriptor unless it was handed on to a FILE.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

OpenedLog Refused(std::string why) {
  return {nullptr, std::move(why)};
}

std::string Reason(int error) {
  return SystemReason(std::error_code(error, std::system_category()));
}

}  // namespace

OpenedLog OpenLogForWriting(const std::string& path) {
  // Not truncated here: a name that turns out to be refused keeps what it holds. Non-blocking,
  // so that a pipe without a reader is refused at once instead of holding the start.
  Descriptor d;
  d.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0640);
  if (d.fd < 0) {
    const int error = errno;
    if (error == ELOOP) return Refused("a symbolic link (not followed)");
    return Refused(Reason(error));
  }
  struct stat st {};
  if (::fstat(d.fd, &st) != 0) return Refused(Reason(errno));
  if (S_ISREG(st.st_mode)) {
    if (st.st_nlink > 1)
      return Refused("the file has " + std::to_string(st.st_nlink - 1) +
                     " other name(s) (hard links): not written");
    if (::ftruncate(d.fd, 0) != 0) return Refused(Reason(errno));
  }
  // Written as a file is, waiting when a pipe is full.
  const int flags = ::fcntl(d.fd, F_GETFL);
  if (flags < 0 || ::fcntl(d.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Refused(Reason(errno));
  std::FILE* file = ::fdopen(d.fd, "w");
  if (file == nullptr) return Refused(Reason(errno));
  d.fd = -1;  // the FILE owns it now
  return {UniqueFile(file), ""};
}

}  // namespace toran::host
