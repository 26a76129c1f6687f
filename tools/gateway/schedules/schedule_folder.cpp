/*
 * Replaces a schedule file so that a reader finds either the old contents or the new ones, whole.
 * Replace fills a temporary file in the same folder, flushes it and renames it over the target,
 * while two scope guards close the descriptor and unlink the temporary file on an early return. A
 * failure up to the rename comes back as text built from errno; success is an empty string.
 */
#include "tools/gateway/schedules/schedule_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace toran::gateway::schedules {

namespace {

// A descriptor closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, for the close's own error.
  int Close() {
    const int fd = fd_;
    // Cleared before the close, so the destructor does not close the same number again.
    fd_ = -1;
    return ::close(fd);
  }

 private:
  int fd_;
};

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::string ScheduleFolder::PathOf(const std::string& name) const {
  return path_ + "/" + name;
}

std::string ScheduleFolder::Replace(const std::string& name,
                                    std::span<const std::uint8_t> bytes) const {
  const std::string target = PathOf(name);
  std::string temporary = path_ + "/." + name + ".XXXXXX";
  std::vector<char> pattern(temporary.begin(), temporary.end());
  pattern.push_back('\0');
  Descriptor file(::mkstemp(pattern.data()));
  if (file.get() < 0) return Reason(temporary);
  temporary = pattern.data();
  // Whatever happens below, no temporary file stays behind.
  struct Remove {
    const std::string& path;
    bool keep = false;
    ~Remove() {
      if (!keep) ::unlink(path.c_str());
    }
  } remove{temporary};
  // mkstemp creates the file with mode 0600; fchmod sets the group's read bit whatever the umask.
  if (::fchmod(file.get(), 0640) != 0) return Reason(temporary);
  std::size_t written = 0;
  // A write may take fewer bytes than asked; the loop then offers the rest.
  while (written < bytes.size()) {
    const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Reason(temporary);
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(file.get()) != 0) return Reason(temporary);
  if (file.Close() != 0) return Reason(temporary);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return Reason(target);
  // The temporary name is gone after the rename, so the guard has nothing to unlink.
  remove.keep = true;
  // The rename itself on the disk: the folder flushed too.
  Descriptor folder(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return {};
}

}  // namespace toran::gateway::schedules
