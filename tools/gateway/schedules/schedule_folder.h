#pragma once
// The folder where the gateway keeps the schedules pushed to its cabinets: <folder>/<number>.bin,
// and beside it <number>.json, what the gateway knows of where it came from. Nothing is
// written outside the folder. A file is replaced whole: written
// beside the old one under a temporary name, flushed to the disk, then renamed over it, so
// that the plug-in, which opens the file anew at every call, reads the old file or the new one
// and never a part of either.
#include <cstdint>
#include <span>
#include <string>

namespace toran::gateway::schedules {

class ScheduleFolder {
 public:
  explicit ScheduleFolder(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  std::string PathOf(const std::string& name) const;  // name: "7.bin"
  // Empty when the file is in place; else why not, in the system's words.
  std::string Replace(const std::string& name, std::span<const std::uint8_t> bytes) const;

 private:
  std::string path_;
};

}  // namespace toran::gateway::schedules
