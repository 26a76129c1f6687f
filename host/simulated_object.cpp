/*
 * Lays out one object's records in memory as the plug-in reads them, filled from its
 * configuration. The constructor links the object record to its pack, parameters and external
 * parameter, sets starting values, and last takes the snapshot that later changes are measured
 * against.
 */
#include "host/simulated_object.h"

#include <algorithm>
#include <cstring>

#include "device/catalogue.h"

namespace toran::host {
namespace {

void PutShortString(ShortString& field, const std::string& text) {
  // The length must fit the one byte in front of the text: 300 bytes are cut to 255. Bytes past
  // the new length keep their old content.
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  field.bytes[0] = static_cast<std::uint8_t>(n);
  std::memcpy(field.bytes + 1, text.data(), n);
}

}  // namespace

void SimulatedObject::SetScheduleFile(const std::string& path) {
  PutShortString(object_.ScheduleFile, path);
}

SimulatedObject::SimulatedObject(const ObjectConfig& config, const std::string& name,
                                 const std::string& schedule_path,
                                 const std::string (&captions)[24], bool changes_logged)
    : config_(config),
      // The object's name in the site: its id, when the file gives one, else its number.
      label_(
          std::string("#").append(std::to_string(config.SiteId())).append(" ").append(config.name)),
      cabinet_(config.address, config.cabinet) {
  PutShortString(object_.Name, name);
  PutShortString(object_.ScheduleFile, schedule_path);
  object_.Number = config.number;
  std::memcpy(object_.Address, config.address.data(), config.address.size());  // zero after it
  object_.Packs = &pack_;
  object_.ExtParams = &external_pointer_;
  // Mode 3 starts with the exchange disabled; 255 is true with all bits set.
  object_.ExchangeEnabled = config.mode == 3 ? 0 : 255;

  pack_.Params = params_;
  pack_.LastExchange = 0.0;  // the first request is due at once
  // In days, as the host's date-times are: 43200 seconds become 0.5.
  pack_.PollPeriod = config.poll_seconds / 86400.0;

  for (int i = 0; i < device::kParamCount; ++i) {
    PutShortString(params_[i].Caption, captions[i]);
    params_[i].Value = -1.0;  // nothing reported yet
  }
  // Must follow the loop, which has just set every value to -1.
  params_[device::piFault].Value = 0.0;
  params_[device::piLinkFailures].Value = 0.0;
  params_[device::piLinkFailures].Setting = config.failure_limit;
  for (std::size_t i = 0; i < config.check_settings.size(); ++i)
    params_[device::piInA + i].Setting = config.check_settings[i];
  params_[device::piTamper].Setting = config.tamper_setting;
  params_[device::piSetMode].Value = config.mode;
  for (std::size_t i = 0; i < config.outputs.size(); ++i)
    params_[device::piSetOut1 + i].Value = config.outputs[i] ? 1.0 : 0.0;
  external_.Value = config.command;
  // Taken once all fields are set, so the starting values are not logged as changes.
  if (changes_logged) logged_ = std::make_unique<RecordSnapshot>(TakeSnapshot(object_));
}

}  // namespace toran::host
