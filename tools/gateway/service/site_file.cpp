#include "tools/gateway/service/site_file.h"

#include <cstdlib>

namespace toran::gateway::service {

SiteFile ReadSiteFile(const std::string& path, const host::SiteFileSystem& files) {
  static constexpr std::string_view kSections[] = {"object", "gateway"};
  host::SiteReading reading;
  reading.sections = kSections;
  // The native export files open the record's path as the file system's bytes.
  reading.paths = {host::RecordPathForm::kBytes, 255};
  reading.files = &files;
  host::LoadedSite loaded = host::LoadSite(path, reading);
  SiteFile out;
  out.mistakes = std::move(loaded.mistakes);
  out.passed_over = std::move(loaded.passed_over);
  std::vector<host::ObjectConfig> configs;
  for (const host::SiteObject& o : loaded.objects) configs.push_back(o.config);
  out.gateway = ParseGatewaySection(loaded.text, configs, out.mistakes);
  // The service manager's state folder (StateDirectory=): the first when it names several.
  const char* state = std::getenv("STATE_DIRECTORY");
  std::string state_directory = state ? state : "";
  state_directory = state_directory.substr(0, state_directory.find(':'));
  ResolveCentrePaths(out.gateway, loaded.folder, state_directory);
  // The mqtt* lines, judged by the MQTT client's own parser (relative files beside the file).
  out.mqtt = mqtt::ParseMqttSettings(out.gateway.mqtt, path, out.mistakes);
  out.objects = std::move(loaded.objects);
  return out;
}

}  // namespace toran::gateway::service
