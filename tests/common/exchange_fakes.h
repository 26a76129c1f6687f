#pragma once
// Stand-ins for the OS in tests of the exchange code: clocks fixed at chosen readings that count
// how often they are read, and schedule files held in memory that count opens, reads and seeks.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/clocks.h"
#include "exchange/schedule_files.h"

namespace fixture {

class FixedClocks final : public toran::exchange::ExchangeClocks {
 public:
  FixedClocks(toran::exchange::LocalTime local, std::chrono::sys_seconds standard)
      : local_(local), standard_(standard) {}
  // Both clocks at the same wall-clock reading (a zone with no daylight saving in force).
  explicit FixedClocks(std::chrono::sys_seconds both) : FixedClocks(both, both) {}

  toran::exchange::LocalTime LocalNow() override {
    ++local_reads;
    return local_;
  }
  std::chrono::sys_seconds LocalStandardNow() override {
    ++standard_reads;
    return standard_;
  }

  int local_reads = 0, standard_reads = 0;

 private:
  toran::exchange::LocalTime local_;
  std::chrono::sys_seconds standard_;
};

class MemoryFiles final : public toran::exchange::ScheduleFileSystem {
 public:
  void Put(std::string path, std::vector<std::uint8_t> bytes) { files_[path] = std::move(bytes); }
  // The file exists but its open fails with this system error code.
  void Hold(std::string path, std::uint32_t error) { held_[path] = error; }

  bool Exists(std::string_view path) override {
    ++exists_calls;
    const std::string name(path);
    return files_.count(name) != 0 || held_.count(name) != 0;
  }

  toran::exchange::OpenedScheduleFile Open(std::string_view path) override {
    ++opens;
    const std::string name(path);
    if (auto held = held_.find(name); held != held_.end()) return {nullptr, held->second};
    auto file = files_.find(name);
    if (file == files_.end()) return {nullptr, 2};
    return {std::make_unique<File>(file->second, reads, seeks), 0};
  }

  int exists_calls = 0, opens = 0, reads = 0, seeks = 0;

 private:
  class File final : public toran::exchange::ScheduleFile {
   public:
    File(const std::vector<std::uint8_t>& bytes, int& reads, int& seeks)
        : bytes_(bytes), reads_(reads), seeks_(seeks) {}
    std::size_t Read(std::span<std::uint8_t> into) override {
      ++reads_;
      if (pointer_ >= bytes_.size()) return 0;
      const std::size_t n = std::min<std::size_t>(into.size(), bytes_.size() - pointer_);
      std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pointer_), n, into.begin());
      pointer_ += n;
      return n;
    }
    bool Seek(std::uint64_t offset) override {
      ++seeks_;
      pointer_ = offset;
      return true;
    }

   private:
    const std::vector<std::uint8_t>& bytes_;
    int& reads_;
    int& seeks_;
    std::uint64_t pointer_ = 0;
  };

  std::map<std::string, std::vector<std::uint8_t>> files_;
  std::map<std::string, std::uint32_t> held_;
};

}  // namespace fixture
