#pragma once
// A log file that a program writes from its start, opened so that a name it was given cannot
// be turned against another file: a symbolic link at the name is refused, not followed (as
// root, a link planted in a shared folder would otherwise truncate its target), so is a file
// with other names (hard links), and a new file is made with mode 0640, less what the umask
// takes. An existing regular file is emptied; a device or a pipe is written as it is, and
// opening never waits for a pipe's reader. POSIX only.
#include <cstdio>
#include <memory>
#include <string>

namespace toran::host {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

struct OpenedLog {
  UniqueFile file;    // null when refused
  std::string error;  // then why, e.g. "a symbolic link (not followed)"
};

OpenedLog OpenLogForWriting(const std::string& path);

}  // namespace toran::host
