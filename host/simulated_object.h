#pragma once
// One object of the simulated dispatch program: the host's records laid out as the plug-in
// expects them (a TObjectRec, its one pack, the pack's 24 parameter records and the external
// parameter), the emulated cabinet on its line, and the counts of what crossed that line.
// The records point into this object: it is neither copied nor moved.
#include <memory>
#include <string>

#include "host_interface/host_records.h"
#include "cabinet/cabinet_model.h"
#include "host/record_changes.h"
#include "host/site_config.h"

namespace toran::host {

struct LineCounts {
  int requests = 0;    // frames ConvertToOut built
  int taken = 0;       // replies ConvertToIn took
  int refused = 0;     // replies ConvertToIn refused
  int unanswered = 0;  // requests the cabinet did not answer
};

class SimulatedObject {
 public:
  // name and schedule_path are Windows-1251, at most 255 bytes; captions are the catalogue's.
  // changes_logged: whether an exchange log tells what each call changed in the records; only
  // then are their fields kept as last logged (a gateway's 100,000 objects without one keep
  // none).
  SimulatedObject(const ObjectConfig& config, const std::string& name,
                  const std::string& schedule_path, const std::string (&captions)[24],
                  bool changes_logged = true);
  SimulatedObject(const SimulatedObject&) = delete;
  SimulatedObject& operator=(const SimulatedObject&) = delete;

  // The record's schedule file (Windows-1251, at most 255 bytes, cut there).
  void SetScheduleFile(const std::string& path);
  TObjectRec* record() { return &object_; }
  const TObjectRec& record() const { return object_; }
  double Value(int index) const { return Param(object_, index).Value; }

  const ObjectConfig& config() const { return config_; }
  const std::string& label() const { return label_; }  // "#1 Школа", UTF-8
  cabinet::CabinetModel& cabinet() { return cabinet_; }
  const cabinet::CabinetModel& cabinet() const { return cabinet_; }
  LineCounts& counts() { return counts_; }
  const LineCounts& counts() const { return counts_; }
  // The record's fields as the host last logged them: what differs now was written since.
  // Null when the object was made without its changes logged.
  RecordSnapshot* logged() { return logged_.get(); }

 private:
  ObjectConfig config_;
  std::string label_;
  cabinet::CabinetModel cabinet_;
  LineCounts counts_;
  std::unique_ptr<RecordSnapshot> logged_;
  TObjectRec object_{};
  TPackRec pack_{};
  TParamRec params_[24]{};
  TParamRec external_{};
  TParamRec* external_pointer_ = &external_;
};

}  // namespace toran::host
