/*
 * Keeps the run's schedule files in one folder named after the process id, under the temporary
 * path. Write replaces a slot's file and records its wide name, and the destructor uses those
 * names to empty the folder before removing it. Failures to create or write throw, so a returned
 * path names a fully written file.
 */
#include "tests/wine/robustness/schedule_folder.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "device/win1251_text.h"
#include "platform/win32/unique_handle.h"

namespace robustness {
namespace {

constexpr auto kCyrillicName = toran::device::win1251(u8"\\расписание.bin");
// The same name as kCyrillicName, in UTF-16 for CreateFileW; the two must stay in step, or the
// returned path names no file.
constexpr wchar_t kCyrillicWide[] =
    L"\\\u0440\u0430\u0441\u043F\u0438\u0441\u0430\u043D\u0438\u0435.bin";

// Widens byte by byte, which is right for ASCII only.
std::wstring Wide(const std::string& ascii) {
  return {ascii.begin(), ascii.end()};
}

}  // namespace

ScheduleFolder::ScheduleFolder() {
  char temp[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, temp);
  if (n == 0 || n >= MAX_PATH) throw std::runtime_error("no temporary folder");
  folder_ = std::string(temp, n) + "toran_robustness_" + std::to_string(GetCurrentProcessId());
  // A run ended by a fault leaves its folder behind, and Wine reuses process ids.
  if (!CreateDirectoryA(folder_.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    throw std::runtime_error("cannot create " + folder_);
}

ScheduleFolder::~ScheduleFolder() {
  for (const std::wstring& path : written_) DeleteFileW(path.c_str());
  RemoveDirectoryA(folder_.c_str());
}

std::string ScheduleFolder::Write(int slot, const std::vector<std::uint8_t>& bytes) {
  const bool cyrillic = slot == 7;
  const std::string path = cyrillic ? folder_ + std::string(kCyrillicName.view())
                                    : folder_ + "\\s" + std::to_string(slot) + ".bin";
  const std::wstring wide = cyrillic ? Wide(folder_) + kCyrillicWide : Wide(path);
  toran::platform::UniqueFile file(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw std::runtime_error("cannot write " + path);
  DWORD written = 0;
  // WriteFile is skipped for no bytes; written stays 0 and matches the size, leaving an empty
  // file.
  const BOOL done = bytes.empty() || WriteFile(file.get(), bytes.data(),
                                               static_cast<DWORD>(bytes.size()), &written, nullptr);
  // Closed before the path is returned, since a handle opened with no sharing would keep others
  // from opening the file.
  file.reset();
  if (!done || written != bytes.size()) throw std::runtime_error("cannot write " + path);
  if (std::find(written_.begin(), written_.end(), wide) == written_.end()) written_.push_back(wide);
  return path;
}

}  // namespace robustness
