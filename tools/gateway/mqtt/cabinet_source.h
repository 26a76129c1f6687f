#pragma once
// The cabinets as the MQTT client sees them: the Site's interface, behind a virtual one so
// that the client's tests stand a small fake in for the host loop. All calls on the loop
// thread.
#include <asio/io_context.hpp>
#include <functional>
#include <string>
#include <vector>

#include "tools/gateway/site.h"

namespace toran::gateway::mqtt {

class CabinetSource {
 public:
  virtual ~CabinetSource() = default;
  virtual asio::io_context& context() = 0;
  virtual std::vector<int> Numbers() const = 0;
  // A number of Numbers(); what it refers to stays as it is until the loop's work goes on.
  virtual const CabinetSnapshot& Snapshot(int number) const = 0;
  virtual CommandRefusal Command(int number, const CabinetCommand& command) = 0;
  virtual void OnChange(std::function<void(const CabinetSnapshot&)> listener) = 0;
  virtual bool read_only() const = 0;
  // The file the cabinet's plug-in reads its year schedule from (a pushed one).
  virtual void SetScheduleFile(int number, const std::string& path) = 0;
  // The cabinet's next request due at once; false for no such cabinet.
  virtual bool PollNow(int number) = 0;
};

// The host loop as a CabinetSource; it forwards only (a template, so that this header needs no
// more of the Site than its interface).
template <class SiteType>
class SiteCabinets final : public CabinetSource {
 public:
  explicit SiteCabinets(SiteType& site) : site_(site) {}
  asio::io_context& context() override { return site_.context(); }
  std::vector<int> Numbers() const override { return site_.Numbers(); }
  const CabinetSnapshot& Snapshot(int number) const override { return site_.SnapshotRef(number); }
  CommandRefusal Command(int number, const CabinetCommand& command) override {
    return site_.Command(number, command);
  }
  void OnChange(std::function<void(const CabinetSnapshot&)> listener) override {
    site_.OnChange(std::move(listener));
  }
  bool read_only() const override { return site_.read_only(); }
  void SetScheduleFile(int number, const std::string& path) override {
    site_.SetScheduleFile(number, path);
  }
  bool PollNow(int number) override { return site_.PollNow(number); }

 private:
  SiteType& site_;
};

}  // namespace toran::gateway::mqtt
