#include "host/site_loader.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "exchange/schedule_file.h"
#include "host/frame_decode.h"
#include "host/text_codes.h"

namespace toran::host {
namespace {

namespace fs = std::filesystem;

// Paths are UTF-8 texts here, on Windows too (a path of the wide API converted exactly).
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string TextOf(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class StdFiles final : public SiteFileSystem {
 public:
  Kind KindOf(const std::string& path) const override {
    std::error_code ec;
    const fs::file_status status = fs::status(PathOf(path), ec);
    if (fs::is_directory(status)) return Kind::kFolder;
    return fs::exists(status) ? Kind::kFile : Kind::kMissing;
  }
  std::optional<std::string> Read(const std::string& path) const override {
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return std::nullopt;
    return bytes;
  }
  std::string FolderOf(const std::string& file) const override {
    std::error_code ec;
    return TextOf(fs::absolute(PathOf(file), ec).parent_path());
  }
  std::string Resolve(const std::string& folder, const std::string& written) const override {
    std::error_code ec;
    return TextOf(fs::absolute(PathOf(folder) / PathOf(written), ec));
  }
};

// The schedule path as the record holds it, or the mistake.
void RecordSchedulePath(const ObjectConfig& c, const std::string& shown, const RecordPaths& rules,
                        ConfigMistakes& mistakes, SiteObject& out) {
  if (rules.form == RecordPathForm::kWin1251) {
    const auto path1251 = Utf8ToWin1251(shown);
    if (!path1251) return mistakes.Error(c.schedule_line, HostText::kSchedulePathNot1251);
    if (path1251->size() > rules.max_length)
      return mistakes.Error(c.schedule_line, HostText::kSchedulePathTooLong,
                            {path1251->size(), rules.max_length});
    out.schedule_path = *path1251;
  } else {
    if (shown.size() > rules.max_length)
      return mistakes.Error(c.schedule_line, HostText::kSchedulePathTooLongBytes,
                            {shown.size(), rules.max_length});
    out.schedule_path = shown;
  }
  out.schedule_shown = shown;
}

// Why a file is no schedule file, said in the mistake's language.
MistakeArg ProblemOf(const exchange::ReadSchedule& read) {
  using P = exchange::ScheduleFileProblem;
  switch (read.problem) {
    case P::kShorterThanOffset:
      return HostText::kFileShort;
    case P::kOffsetBeyond:
      return HostText::kFileOffsetBeyond;
    case P::kNoRecord0:
      return HostText::kFileNoRecord0;
    case P::kTableBeyond:
      return HostText::kFileTableBeyond;
    case P::kRecordBeyond:
      return HostText::kFileRecordBeyond;
    case P::kNone:
      break;
  }
  return read.error;
}

// A schedule file that is not there yet is no mistake: the plug-in takes a missing file as "no
// schedule applies" and reads it once it is there, so a site deployed before its schedule
// files starts, warned.
void CheckSchedule(const ObjectConfig& c, const std::string& folder, const SiteReading& reading,
                   ConfigMistakes& mistakes, SiteObject& out) {
  const std::string shown = reading.files->Resolve(folder, c.schedule);
  RecordSchedulePath(c, shown, reading.paths, mistakes, out);
  const std::optional<std::string> bytes =
      reading.files->KindOf(shown) == SiteFileSystem::Kind::kFile ? reading.files->Read(shown)
                                                                  : std::nullopt;
  if (!bytes) return mistakes.Warning(c.schedule_line, HostText::kScheduleMissing, {shown});
  const exchange::ReadSchedule read = exchange::ReadScheduleFile(
      {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
  if (!read.error.empty())
    mistakes.Error(c.schedule_line, HostText::kScheduleNotSchedule, {shown, ProblemOf(read)});
}

void LoadReplay(const ObjectConfig& c, const std::string& folder, const SiteReading& reading,
                ConfigMistakes& mistakes, SiteObject& out) {
  const std::string shown = reading.files->Resolve(folder, c.replay);
  const std::optional<std::string> logged =
      reading.files->KindOf(shown) == SiteFileSystem::Kind::kFile ? reading.files->Read(shown)
                                                                  : std::nullopt;
  if (!logged) return mistakes.Error(c.replay_line, HostText::kReplayMissing, {shown});
  out.config.cabinet.script = RepliesInLog(*logged, c.number);
  out.config.cabinet.script_once = true;
  if (out.config.cabinet.script.empty())
    mistakes.Error(c.replay_line, HostText::kReplayNoReply, {shown, int{c.number}});
}

}  // namespace

RecordPaths PlatformRecordPaths() {
#if defined(_WIN32)
  return {RecordPathForm::kWin1251, 255};
#else
  return {RecordPathForm::kBytes, 255};
#endif
}

const SiteFileSystem& PlatformFiles() {
  static const StdFiles files;
  return files;
}

LoadedSite LoadSiteText(std::string_view text, const std::string& path,
                        const SiteReading& reading) {
  LoadedSite out;
  out.mistakes = ConfigMistakes(path);
  out.folder = reading.files->FolderOf(path);
  out.text = SplitSiteText(text, out.mistakes);
  out.passed_over = PassedOver(out.text, reading.sections);
  // The checks that need the file system go on over every object read, so that one pass names
  // every mistake of the file.
  for (const ObjectConfig& c : ParseObjects(out.text, out.mistakes)) {
    SiteObject o{c, {}, {}, {}};
    if (const auto name = Utf8ToWin1251(c.name))
      o.name = *name;
    else
      out.mistakes.Error(c.name_line, HostText::kNameNotWin1251);
    if (!c.schedule.empty()) CheckSchedule(c, out.folder, reading, out.mistakes, o);
    if (!c.replay.empty()) LoadReplay(c, out.folder, reading, out.mistakes, o);
    out.objects.push_back(std::move(o));
  }
  return out;
}

LoadedSite LoadSite(const std::string& path, const SiteReading& reading) {
  const SiteFileSystem::Kind kind = reading.files->KindOf(path);
  errno = 0;
  const std::optional<std::string> text =
      kind == SiteFileSystem::Kind::kFile ? reading.files->Read(path) : std::nullopt;
  // The system's reason for a file that is there but cannot be read (no access, held by
  // another program), as the C library words it.
  const int reason = errno != 0 ? errno : EIO;
  if (!text) {
    LoadedSite out;
    out.mistakes = ConfigMistakes(path);
    if (kind == SiteFileSystem::Kind::kFolder)
      out.mistakes.Error(0, HostText::kConfigIsFolder);
    else if (kind == SiteFileSystem::Kind::kMissing)
      out.mistakes.Error(0, HostText::kConfigMissing);
    else
      out.mistakes.Error(0, HostText::kCannotOpenConfig,
                         {std::generic_category().message(reason)});
    return out;
  }
  return LoadSiteText(*text, path, reading);
}

}  // namespace toran::host
