#pragma once
// A site's configuration file read and checked whole, natively: the [object] sections (the
// host simulator's, host/site_config.h), the [gateway] section, and what needs the file system
// (schedule files, saved logs, names in Windows-1251). Every mistake is one "file:line: reason"
// in the order of the lines; then there are no objects.
#include <string>
#include <vector>

#include "host/site_config.h"
#include "tools/gateway/gateway_config.h"

namespace toran::gateway {

struct SiteObject {
  host::ObjectConfig config;
  std::string name;           // Windows-1251, for the record
  std::string schedule_path;  // absolute, the file system's bytes; empty: none
};

struct SiteFile {
  std::vector<SiteObject> objects;
  GatewayConfig gateway;
};

SiteFile ReadSiteFile(const std::string& path, std::vector<std::string>* errors);

}  // namespace toran::gateway
