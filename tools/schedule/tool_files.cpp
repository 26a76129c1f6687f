/*
 * Reads and writes whole files so that a failure comes back as a reason text in *error, and a
 * failed write leaves the target's old content in place. WriteFileReplacing refuses a target that
 * is one of the inputs, a folder or read-only; then it writes a temporary file, closes it and
 * renames it over the target. errno is cleared before each open, so that a stale value is not
 * reported as the reason.
 */
#include "tools/schedule/tool_files.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "tools/schedule/schedule_texts.h"

namespace toran::schedule {
namespace {

namespace fs = std::filesystem;

// The system's reason in the user's language where it is a common one; the C library's own
// words (English on Windows whatever the user's language) otherwise.
std::string SystemReason(int code) {
  switch (code) {
    case ENOENT:
      return Say(ScheduleText::kReasonNoEntry);
    case EACCES:
      return Say(ScheduleText::kReasonDenied);
    case EROFS:
      return Say(ScheduleText::kReasonReadOnlySystem);
    case ENOSPC:
      return Say(ScheduleText::kReasonNoSpace);
    case ENOTDIR:
      return Say(ScheduleText::kReasonNotFolder);
    case EBUSY:
      return Say(ScheduleText::kReasonBusy);
    case EISDIR:
      return Say(ScheduleText::kReasonFolder);
    default:
      return std::generic_category().message(code);
  }
}

// A filesystem error's reason: the system's, in the user's language where it is a common one.
std::string ReasonOf(const std::error_code& ec) {
  // Maps a platform's own code, such as a Windows one, to the portable errno value where there is
  // one, so that SystemReason can name it.
  const std::error_condition generic = ec.default_error_condition();
  return generic.category() == std::generic_category() ? SystemReason(generic.value())
                                                       : ec.message();
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File Open(const fs::path& path, const char* mode) {
#ifdef _WIN32
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return File(_wfopen(path.c_str(), wide_mode.c_str()), &std::fclose);
#else
  return File(std::fopen(path.c_str(), mode), &std::fclose);
#endif
}

}  // namespace

fs::path PathOfUtf8(std::string_view utf8) {
#ifdef _WIN32
  // Windows would read a plain narrow string in the system's code page; char8_t marks the bytes as
  // UTF-8.
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
#else
  return fs::path(std::string(utf8));  // Linux names are bytes, taken as they are
#endif
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // equivalent sees one file behind different spellings or links. When it fails, as for a target
  // that does not exist yet, it returns false.
  return a == b || fs::equivalent(a, b, ec);
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path, std::string* error) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    *error = Say(ScheduleText::kReasonFolder);
    return std::nullopt;
  }
  errno = 0;
  File in = Open(path, "rb");
  if (!in) {
    *error = SystemReason(errno != 0 ? errno : EIO);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0)
    bytes.insert(bytes.end(), chunk, chunk + n);
  // fread returns 0 both at the end and on an error; ferror tells the two apart.
  if (std::ferror(in.get())) {
    *error = SystemReason(errno != 0 ? errno : EIO);
    return std::nullopt;
  }
  return bytes;
}

bool WriteFileReplacing(const fs::path& target, std::span<const std::uint8_t> bytes,
                        const std::vector<fs::path>& inputs, std::string* error) {
  std::error_code ec;
  for (const fs::path& input : inputs)
    if (SameFile(target, input)) {
      *error = Say(ScheduleText::kSameAsInput);
      return false;
    }
  if (fs::is_directory(target, ec)) {
    *error = Say(ScheduleText::kReasonFolder);
    return false;
  }
  const fs::file_status status = fs::status(target, ec);
  // On POSIX systems a rename needs write access to the folder, not to the file, so without this
  // test a read-only target would be replaced.
  if (fs::exists(status) &&
      (status.permissions() & (fs::perms::owner_write | fs::perms::group_write |
                               fs::perms::others_write)) == fs::perms::none) {
    *error = Say(ScheduleText::kReasonReadOnly, {SystemReason(EACCES)});
    return false;
  }
  // Beside the target, so that the rename stays within one folder.
  fs::path temporary = target;
  temporary += ".part";
  errno = 0;
  File out = Open(temporary, "wb");
  if (!out) {
    *error = SystemReason(errno != 0 ? errno : EIO);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size() &&
                       std::fflush(out.get()) == 0;
  // Taken before fclose, which may change errno.
  const int write_error = errno;
  // release keeps the deleter from closing the file a second time.
  const bool closed = std::fclose(out.release()) == 0;
  if (!written || !closed) {
    *error = SystemReason(write_error != 0 ? write_error : EIO);
    fs::remove(temporary, ec);
    return false;
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    *error = ReasonOf(ec);
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace toran::schedule
