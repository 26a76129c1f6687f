#pragma once
// A small stand-in for the gateway's host loop: cabinets by number, the commands it was given,
// the refusal it answers with, and the change listener, on an io_context of its own.
#include <map>
#include <utility>
#include <vector>

#include "tools/gateway/mqtt/cabinet_source.h"

namespace toran::gateway::mqtt::testing {

class FakeSite final : public CabinetSource {
 public:
  explicit FakeSite(std::vector<int> numbers) { SetNumbers(std::move(numbers)); }
  // As a reload does: the cabinets that stay keep their snapshots, the new ones are online.
  void SetNumbers(std::vector<int> numbers) {
    numbers_ = std::move(numbers);
    std::map<int, CabinetSnapshot> kept;
    for (int n : numbers_) {
      if (const auto it = cabinets_.find(n); it != cabinets_.end()) {
        kept[n] = it->second;
        continue;
      }
      CabinetSnapshot c;
      c.number = n;
      c.name = "Шкаф " + std::to_string(n);
      c.values.fill(0.0);
      c.alarms.fill(false);
      c.online = true;
      kept[n] = c;
    }
    cabinets_ = std::move(kept);
  }
  asio::io_context& context() override { return context_; }
  std::vector<int> Numbers() const override { return numbers_; }
  const CabinetSnapshot& Snapshot(int number) const override { return cabinets_.at(number); }
  CommandRefusal Command(int number, const CabinetCommand& command) override {
    commands.emplace_back(number, command);
    if (refusal != CommandRefusal::kNone) return refusal;
    CabinetSnapshot& c = cabinets_.at(number);
    if (command.mode) c.values[19] = *command.mode;  // piSetMode
    if (command.outputs)
      for (int i = 0; i < 3; ++i) c.values[20 + i] = (*command.outputs)[i];  // piSetOut1..3
    return CommandRefusal::kNone;
  }
  void OnChange(std::function<void(const CabinetSnapshot&)> listener) override {
    listener_ = std::move(listener);
  }
  bool read_only() const override { return read_only_flag; }
  void SetScheduleFile(int number, const std::string& path) override {
    schedule_files[number] = path;
  }
  bool PollNow(int number) override {
    polled.push_back(number);
    return cabinets_.count(number) != 0;
  }
  std::map<int, std::string> schedule_files;
  std::vector<int> polled;

  // As the host loop's tick does: a changed cabinet told to the listener.
  void Change(int number, const std::function<void(CabinetSnapshot&)>& edit) {
    edit(cabinets_.at(number));
    if (listener_) listener_(cabinets_.at(number));
  }

  std::vector<std::pair<int, CabinetCommand>> commands;
  CommandRefusal refusal = CommandRefusal::kNone;
  bool read_only_flag = false;

 private:
  asio::io_context context_;
  std::vector<int> numbers_;
  std::map<int, CabinetSnapshot> cabinets_;
  std::function<void(const CabinetSnapshot&)> listener_;
};

}  // namespace toran::gateway::mqtt::testing
