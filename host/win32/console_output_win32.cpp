#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>

#include "host/console_output.h"
#include "platform/win32/unique_handle.h"

namespace toran::host {
namespace {

bool IsConsole(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  // The NUL device is a character device too, but no console.
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode) != 0;
}

// How many bytes at the end of text begin a UTF-8 sequence that the next read completes.
std::size_t UnfinishedTail(const std::string& text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto c = static_cast<unsigned char>(text[text.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

void WriteAll(HANDLE console, const std::wstring& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const auto n = static_cast<DWORD>(text.size() - done);
    if (WriteConsoleW(console, text.data() + done, n, &written, nullptr) == 0 || written == 0)
      return;
    done += written;
  }
}

// Hands what arrives on the pipe to the console as UTF-16, until the pipe's last writer closes.
void RelayToConsole(HANDLE pipe, HANDLE console) {
  std::string pending;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
    pending.append(buffer, got);
    const std::size_t whole = pending.size() - UnfinishedTail(pending);
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, pending.data(), static_cast<int>(whole), nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<std::size_t>(n) : 0, L'\0');
    if (n > 0)
      MultiByteToWideChar(CP_UTF8, 0, pending.data(), static_cast<int>(whole), wide.data(), n);
    WriteAll(console, wide);
    pending.erase(0, whole);
  }
}

}  // namespace

struct Utf8Console::Relay {
  platform::UniqueKernelHandle pipe;     // the read end
  platform::UniqueKernelHandle console;  // the console the streams went to
  int saved[3] = {-1, -1, -1};  // per redirected descriptor (1, 2): its console, to give back
  std::thread reader;           // joined by ~Utf8Console, before the handles close
};

Utf8Console::Utf8Console() {
  const bool out = IsConsole(1), err = IsConsole(2);
  if (!out && !err) return;
  auto relay = std::make_unique<Relay>();
  const HANDLE process = GetCurrentProcess();
  HANDLE console = nullptr, read = nullptr, write = nullptr;
  if (DuplicateHandle(process, reinterpret_cast<HANDLE>(_get_osfhandle(out ? 1 : 2)), process,
                      &console, 0, FALSE, DUPLICATE_SAME_ACCESS) == 0)
    return;
  relay->console.reset(console);
  if (CreatePipe(&read, &write, nullptr, 0) == 0) return;
  relay->pipe.reset(read);
  const int write_fd = _open_osfhandle(reinterpret_cast<intptr_t>(write), _O_WRONLY | _O_TEXT);
  if (write_fd < 0) {
    CloseHandle(write);
    return;
  }
  try {
    relay->reader = std::thread(&RelayToConsole, read, console);
  } catch (...) {
    _close(write_fd);
    return;  // no thread: the streams stay as they are
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // Both streams through one pipe when both go to the console, so that their lines keep the
  // order in which they were written.
  for (const int fd : {1, 2}) {
    if (!(fd == 1 ? out : err)) continue;
    relay->saved[fd] = _dup(fd);
    if (relay->saved[fd] >= 0 && _dup2(write_fd, fd) != 0) {
      _close(relay->saved[fd]);
      relay->saved[fd] = -1;
    }
  }
  _close(write_fd);  // the redirected descriptors hold the write end now
  // A console stream is unbuffered; the pipe would be buffered whole, and a line would wait.
  if (relay->saved[1] >= 0) std::setvbuf(stdout, nullptr, _IONBF, 0);
  relay_ = std::move(relay);  // with no descriptor redirected, the reader has already ended
}

Utf8Console::~Utf8Console() {
  if (!relay_) return;
  std::fflush(stdout);
  std::fflush(stderr);
  // Giving the descriptors their consoles back closes the pipe's write end: the reader writes
  // what is left and ends.
  for (const int fd : {1, 2}) {
    if (relay_->saved[fd] < 0) continue;
    _dup2(relay_->saved[fd], fd);
    _close(relay_->saved[fd]);
  }
  relay_->reader.join();
}

}  // namespace toran::host
