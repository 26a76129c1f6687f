#pragma once
// A temporary folder for the run's schedule files, removed with everything in it at the end.
// Paths are given to the plug-in in Windows-1251, as the host keeps them.
#include <cstdint>
#include <string>
#include <vector>

namespace robustness {

class ScheduleFolder {
 public:
  ScheduleFolder();
  ~ScheduleFolder();
  ScheduleFolder(const ScheduleFolder&) = delete;
  ScheduleFolder& operator=(const ScheduleFolder&) = delete;

  // Writes the file slot (0 to 7; slot 7 has a Cyrillic name) and gives its path.
  std::string Write(int slot, const std::vector<std::uint8_t>& bytes);
  std::string MissingFile() const { return folder_ + "\\missing.bin"; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;  // ASCII: the temporary folder's path
  std::vector<std::wstring> written_;
};

}  // namespace robustness
