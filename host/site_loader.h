#pragma once
// The one reading of a site's configuration file that every program starts from (the host
// simulator, the cabinet emulator, the gateway): the file's own checks (a folder, a file that
// cannot be opened, one that is no UTF-8 text), its sections (each program takes the sections
// it reads and passes over the others'), the [object] sections, and what needs the file
// system: each name in Windows-1251, the schedule files and saved exchange logs resolved
// against the file's folder. The file system and the platform's rules for the record's
// schedule path are passed in, so that the table of the tests runs it on files of its own.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/config_mistakes.h"
#include "host/site_config.h"
#include "host/site_text.h"

namespace toran::host {

// An object ready for its records.
struct SiteObject {
  ObjectConfig config;        // cabinet.replay's replies in config.cabinet.script
  std::string name;           // Windows-1251, for the record
  std::string schedule_path;  // as the record holds it (RecordPaths); empty: none
  std::string schedule_shown; // the same in UTF-8, for the log and --check; empty: none
};

// How the record holds a schedule path: the plug-in on Windows reads it as Windows-1251
// characters, the native export files as the file system's bytes (UTF-8). Either way the
// record's ShortString holds at most 255 of them.
enum class RecordPathForm { kWin1251, kBytes };
struct RecordPaths {
  RecordPathForm form = RecordPathForm::kBytes;
  std::size_t max_length = 255;  // characters (kWin1251) or bytes (kBytes)
};
// The form of the platform the program is built for.
RecordPaths PlatformRecordPaths();

// The files a configuration names, as the program's platform finds them. Paths are UTF-8.
class SiteFileSystem {
 public:
  virtual ~SiteFileSystem() = default;
  enum class Kind { kMissing, kFolder, kFile };
  virtual Kind KindOf(const std::string& path) const = 0;
  // The whole file; nothing when it cannot be read.
  virtual std::optional<std::string> Read(const std::string& path) const = 0;
  // The folder that holds file, absolute.
  virtual std::string FolderOf(const std::string& file) const = 0;
  // written as the platform resolves it against folder (absolute paths stay), absolute.
  virtual std::string Resolve(const std::string& folder, const std::string& written) const = 0;
};
// The platform's own file system (std::filesystem, UTF-8 names on Windows too).
const SiteFileSystem& PlatformFiles();

struct SiteReading {
  // The sections this program reads: "object" and any of its own ("gateway").
  std::span<const std::string_view> sections;
  RecordPaths paths = PlatformRecordPaths();
  const SiteFileSystem* files = &PlatformFiles();
};

struct LoadedSite {
  ConfigMistakes mistakes;          // errors stop the program; warnings are said and it runs
  std::vector<SiteObject> objects;  // every object as far as it could be read
  SiteText text;                    // the sections, for the program's own ones
  std::vector<PassedSection> passed_over;
  std::string folder;               // the file's folder, for the program's own relative files
  bool ok() const { return !mistakes.has_errors(); }
};

// path: the configuration file, UTF-8.
LoadedSite LoadSite(const std::string& path, const SiteReading& reading);

// The same over a text already read (path only names it and gives its folder).
LoadedSite LoadSiteText(std::string_view text, const std::string& path,
                        const SiteReading& reading);

}  // namespace toran::host
