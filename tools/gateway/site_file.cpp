/*
 * Splits a site's configuration text into its object sections and its gateway section, has each
 * parsed, then checks the files that the objects point to. Mistakes from every stage gather in one
 * list, so a bad gateway line does not hide a bad schedule. The gateway section is parsed after
 * the objects because it is judged against the objects read. The result is handed out only when
 * that list stays empty.
 */
#include "tools/gateway/site_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "exchange/schedule_file.h"
#include "host/frame_decode.h"
#include "host/text_codes.h"

namespace toran::gateway {
namespace {

namespace fs = std::filesystem;
using host::ConfigError;

// Sets ok from the opening alone, so an empty file gives an empty string with ok true, while a
// missing one gives ok false. Binary mode keeps the bytes as they are on disk.
std::string ReadAll(const fs::path& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  return *ok ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

}  // namespace

SiteFile ReadSiteFile(const std::string& path, std::vector<std::string>* errors) {
  std::error_code ec;
  // Tested before opening, since on some platforms a stream opens a folder without failing and it
  // would then read as an empty file. The error_code overload keeps a failed lookup from throwing.
  if (fs::is_directory(path, ec)) {
    errors->push_back(path + ": a folder, not a configuration file");
    return {};
  }
  bool ok = false;
  const std::string text = ReadAll(path, &ok);
  if (!ok) {
    errors->push_back(path + ": cannot open the configuration file");
    return {};
  }
  SplitText split = SplitGatewaySection(text, path);
  host::ParsedConfig parsed = host::ParseConfig(split.objects_text, path);
  std::vector<ConfigError> found = std::move(split.errors);
  found.insert(found.end(), parsed.errors.begin(), parsed.errors.end());
  ParsedGateway gateway = ParseGatewaySection(split.gateway, parsed.read, path);
  found.insert(found.end(), gateway.errors.begin(), gateway.errors.end());
  // The mqtt* lines, judged by the MQTT client's own parser (relative files beside the file).
  gateway.config.mqtt_settings = mqtt::ParseMqttSettings(
      gateway.config.mqtt, path,
      [&](int line, const std::string& reason) { found.push_back({path, line, reason}); });

  // The checks that need the file system go on over every object read, so that one pass names
  // every mistake of the file.
  const fs::path folder = fs::absolute(fs::path(path), ec).parent_path();
  SiteFile out;
  out.gateway = std::move(gateway.config);
  for (const host::ObjectConfig& c : parsed.read) {
    const auto at = [&](int line, const std::string& message) {
      found.push_back({path, line, message});
    };
    SiteObject o{c, {}, {}};
    if (const auto name = host::Utf8ToWin1251(c.name))
      o.name = *name;
    else
      at(c.name_line, "the name has characters outside Windows-1251");
    if (!c.schedule.empty()) {
      // A relative path is taken from the configuration file's folder, not the working directory:
      // "day/a.txt" named in /site/main.ini becomes /site/day/a.txt. An absolute path replaces the
      // folder.
      const fs::path schedule = fs::absolute(folder / fs::path(c.schedule), ec);
      const std::string shown = schedule.string();
      bool read = false;
      // Anything but a regular file leaves read false and is reported as not found. The chain
      // below gives at most one error for a schedule.
      const std::string bytes = fs::is_regular_file(schedule, ec) ? ReadAll(schedule, &read) : "";
      if (!read) {
        at(c.schedule_line, "schedule file " + shown + " not found");
      } else if (const exchange::ReadSchedule s = exchange::ReadScheduleFile(
                     {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
                 !s.error.empty()) {
        at(c.schedule_line, "schedule file " + shown + " is no schedule: " + s.error);
      } else if (shown.size() > 255) {
        at(c.schedule_line, "the schedule path is too long (" + std::to_string(shown.size()) +
                                " bytes, at most 255)");
      } else {
        o.schedule_path = shown;
      }
    }
    if (!c.replay.empty()) {
      const fs::path log = fs::absolute(folder / fs::path(c.replay), ec);
      bool read = false;
      const std::string logged = fs::is_directory(log, ec) ? "" : ReadAll(log, &read);
      if (!read) {
        at(c.replay_line, "exchange log " + log.string() + " not found");
      } else {
        // Replies are picked by the object's number, not its site id. A log without any for that
        // number is an error.
        o.config.cabinet.script = host::RepliesInLog(logged, c.number);
        o.config.cabinet.script_once = true;
        if (o.config.cabinet.script.empty())
          at(c.replay_line, "exchange log " + log.string() + " holds no reply to object #" +
                                std::to_string(c.number));
      }
    }
    out.objects.push_back(std::move(o));
  }
  // On success errors is left untouched; otherwise its contents are replaced by the sorted-out
  // list.
  if (found.empty()) return out;
  *errors = host::ErrorLines(std::move(found));
  return {};
}

}  // namespace toran::gateway
