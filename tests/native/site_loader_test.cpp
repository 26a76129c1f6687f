// The site loader every program starts from, over files of the test's own: the sections each
// program passes over, Notepad's byte-order mark, mistakes that must not cascade, the comment
// rule, schedule files missing (a warning) or wrong, the platform's rule for the record's
// schedule path, names outside Windows-1251, saved logs, and a file that is no file.
#include "host/site_loader.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "exchange/schedule_file.h"

namespace {

using namespace toran::host;

// Files by their absolute paths; folders are named apart. Paths resolve as POSIX ones do.
class FakeFiles final : public SiteFileSystem {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  Kind KindOf(const std::string& path) const override {
    if (folders.count(path) != 0) return Kind::kFolder;
    return files.count(path) != 0 ? Kind::kFile : Kind::kMissing;
  }
  std::optional<std::string> Read(const std::string& path) const override {
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  std::string FolderOf(const std::string& file) const override {
    return file.substr(0, file.rfind('/'));
  }
  std::string Resolve(const std::string& folder, const std::string& written) const override {
    return written.starts_with('/') ? written : folder + "/" + written;
  }
};

std::string ScheduleBytes() {
  const toran::exchange::StateRecord records[] = {{0, 0}, {7, 0}};
  const std::uint32_t entries[] = {0u | (1u << 24)};
  const std::vector<std::uint8_t> bytes = toran::exchange::EncodeScheduleFile(records, entries);
  return std::string(bytes.begin(), bytes.end());
}

const std::string kObject = "[object]\nname = A\nnumber = 1\naddress = 1\n";  // lines 1 to 4
constexpr std::string_view kSimulator[] = {"object"};
constexpr std::string_view kGateway[] = {"object", "gateway"};

// What a program learns of a file: each mistake and warning as the user reads it, the
// sections passed over, and what the first object's record gets.
struct Seen {
  std::vector<std::string> errors, warnings, passed;
  std::string name, schedule_path;
  std::size_t objects = 0, replies = 0;
};

Seen Load(const std::string& text, std::span<const std::string_view> sections,
          RecordPaths paths = {RecordPathForm::kBytes, 255},
          std::map<std::string, std::string> others = {}, const std::string& config = "c.conf") {
  FakeFiles fs;
  fs.files = std::move(others);
  fs.files["/site/c.conf"] = text;
  fs.folders.insert("/site/folder.conf");
  SiteReading reading;
  reading.sections = sections;
  reading.paths = paths;
  reading.files = &fs;
  const LoadedSite site = LoadSite("/site/" + config, reading);
  Seen seen;
  for (std::string line : ErrorLines(site.mistakes.errors()))
    seen.errors.push_back(line.substr(line.find("c.conf")));
  for (std::string line : WarningLines(site.mistakes.warnings()))
    seen.warnings.push_back(line.substr(line.find("c.conf")));
  for (const PassedSection& p : site.passed_over)
    seen.passed.push_back("[" + p.name + "] " + std::to_string(p.line) + " " + p.readers);
  seen.objects = site.objects.size();
  if (!site.objects.empty()) {
    seen.name = site.objects[0].name;
    seen.schedule_path = site.objects[0].schedule_path;
    seen.replies = site.objects[0].config.cabinet.script.size();
  }
  return seen;
}

using Lines = std::vector<std::string>;

// One row a file and what the program must make of it. Guards against a section refused by a
// program that does not read it, a mark stuck to the first section, a mistake charged to the
// object before it, a value cut at a "#", a missing schedule file that stops a site, and the
// simulator's path rule applied to the gateway or the other way round.
TEST(SiteLoader, EachFileAsTheProgramsReadIt) {
  const std::string schedule = ScheduleBytes();
  std::string long_folder;  // 130 Cyrillic letters: 130 Windows-1251 characters, 260 bytes
  for (int i = 0; i < 130; ++i) long_folder += "Я";
  const std::string log_line =
      "12:00:00.001  #1 A  <- reply    20 bytes: 13 00 01 00 00 22 40 03 07 01 19 A2 00 01 1F 0F "
      "00 00 01 01 | taken\n";
  struct Row {
    const char* name;
    std::string text;
    std::span<const std::string_view> sections;
    RecordPaths paths;
    std::map<std::string, std::string> others;
    Lines errors, warnings, passed;
    std::string schedule_path;  // the first object's, as its record holds it
  };
  const RecordPaths kBytes{RecordPathForm::kBytes, 255}, k1251{RecordPathForm::kWin1251, 255};
  const Row rows[] = {
      {"the gateway's section passed over by the simulator, Notepad's mark first",
       "\xEF\xBB\xBF[gateway]\r\nlisten = 127.0.0.1:1502\r\n" + kObject, kSimulator, kBytes, {},
       {}, {}, {"[gateway] 1 toran_gateway"}, ""},
      {"the gateway's section after the objects", kObject + "[gateway]\nlisten = 1.2.3.4:5\n",
       kSimulator, kBytes, {}, {}, {}, {"[gateway] 5 toran_gateway"}, ""},
      {"read by the gateway, nothing passed over", kObject + "[gateway]\nlisten = 1.2.3.4:5\n",
       kGateway, kBytes, {}, {}, {}, {}, ""},
      {"a misspelt section's keys are charged to nothing",
       kObject + "[obejct]\nname = B\nnumber = 2\naddress = 2\nbogus = 1\n", kSimulator, kBytes,
       {}, {"c.conf:5: unknown section [obejct] (expected [object] or [gateway])"}, {}, {}, ""},
      {"a second [gateway] passed over with its lines",
       kObject + "[gateway]\nlisten = 1.2.3.4:5\n[gateway]\nlisten = x\n", kGateway, kBytes, {},
       {"c.conf:7: a second [gateway] section (the first is at line 5)"}, {}, {}, ""},
      {"every mistake listed, however many",
       kObject + "a1 = 1\na2 = 1\na3 = 1\na4 = 1\na5 = 1\na6 = 1\na7 = 1\na8 = 1\na9 = 1\n"
                 "a10 = 1\na11 = 1\na12 = 1\na13 = 1\na14 = 1\na15 = 1\na16 = 1\na17 = 1\n"
                 "a18 = 1\na19 = 1\na20 = 1\na21 = 1\na22 = 1\n",
       kSimulator, kBytes, {},
       {"c.conf:5: unknown key \"a1\"", "c.conf:6: unknown key \"a2\"",
        "c.conf:7: unknown key \"a3\"", "c.conf:8: unknown key \"a4\"",
        "c.conf:9: unknown key \"a5\"", "c.conf:10: unknown key \"a6\"",
        "c.conf:11: unknown key \"a7\"", "c.conf:12: unknown key \"a8\"",
        "c.conf:13: unknown key \"a9\"", "c.conf:14: unknown key \"a10\"",
        "c.conf:15: unknown key \"a11\"", "c.conf:16: unknown key \"a12\"",
        "c.conf:17: unknown key \"a13\"", "c.conf:18: unknown key \"a14\"",
        "c.conf:19: unknown key \"a15\"", "c.conf:20: unknown key \"a16\"",
        "c.conf:21: unknown key \"a17\"", "c.conf:22: unknown key \"a18\"",
        "c.conf:23: unknown key \"a19\"", "c.conf:24: unknown key \"a20\"",
        "c.conf:25: unknown key \"a21\"", "c.conf:26: unknown key \"a22\""},
       {}, {}, ""},
      {"a missing schedule file is a warning, and the record keeps its path",
       kObject + "schedule = park.bin\n", kSimulator, kBytes, {}, {},
       {"c.conf:5: warning: schedule file /site/park.bin not found: no schedule applies until "
        "it is there"},
       {}, "/site/park.bin"},
      {"a schedule folder counts as missing", kObject + "schedule = /site/folder.conf\n",
       kSimulator, kBytes, {}, {},
       {"c.conf:5: warning: schedule file /site/folder.conf not found: no schedule applies "
        "until it is there"},
       {}, "/site/folder.conf"},
      {"a schedule file that is there", kObject + "schedule = park.bin\n", kSimulator, kBytes,
       {{"/site/park.bin", schedule}}, {}, {}, {}, "/site/park.bin"},
      {"a file that is no schedule is a mistake", kObject + "schedule = park.bin\n", kSimulator,
       kBytes, {{"/site/park.bin", "xy"}},
       {"c.conf:5: schedule file /site/park.bin is no schedule: shorter than its 4-byte "
        "table offset"},
       {}, {}, "/site/park.bin"},
      {"260 bytes of path: too long for the native record",
       kObject + "schedule = " + long_folder + "/p.bin\n", kSimulator, kBytes,
       {{"/site/" + long_folder + "/p.bin", schedule}},
       {"c.conf:5: the schedule path is too long (272 bytes, at most 255)"}, {}, {}, ""},
      {"the same path is 142 Windows-1251 characters: the plug-in's record takes it",
       kObject + "schedule = " + long_folder + "/p.bin\n", kSimulator, k1251,
       {{"/site/" + long_folder + "/p.bin", schedule}}, {}, {}, {},
       "/site/" + std::string(130, '\xDF') + "/p.bin"},
      {"a path outside Windows-1251 for the plug-in's record",
       kObject + "schedule = 中.bin\n", kSimulator, k1251, {{"/site/中.bin", schedule}},
       {"c.conf:5: the schedule path has characters outside Windows-1251"}, {}, {}, ""},
      {"a name outside Windows-1251", "[object]\nname = 中\nnumber = 1\naddress = 1\n",
       kGateway, kBytes, {}, {"c.conf:2: the name has characters outside Windows-1251"}, {}, {},
       ""},
      {"a saved log's replies", kObject + "cabinet.replay = saved.txt\n", kSimulator, kBytes,
       {{"/site/saved.txt", log_line}}, {}, {}, {}, ""},
      {"a saved log that is missing", kObject + "cabinet.replay = saved.txt\n", kSimulator,
       kBytes, {}, {"c.conf:5: exchange log /site/saved.txt not found"}, {}, {}, ""},
      {"a saved log without a reply to the object", kObject + "cabinet.replay = saved.txt\n",
       kSimulator, kBytes, {{"/site/saved.txt", "nothing\n"}},
       {"c.conf:5: exchange log /site/saved.txt holds no reply to object #1"}, {}, {}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Seen seen = Load(row.text, row.sections, row.paths, row.others);
    EXPECT_EQ(seen.errors, row.errors);
    EXPECT_EQ(seen.warnings, row.warnings);
    EXPECT_EQ(seen.passed, row.passed);
    EXPECT_EQ(seen.objects, 1u);
    EXPECT_EQ(seen.schedule_path, row.schedule_path);
    if (row.errors.empty()) EXPECT_EQ(seen.name, "A");  // in Windows-1251 for the record
  }
  EXPECT_EQ(Load(kObject + "cabinet.replay = saved.txt\n", kSimulator, {},
                 {{"/site/saved.txt", log_line + log_line}})
                .replies,
            2u);
}

// "#" starts a comment at a line's start or after a blank, and nowhere else: a value that holds
// one right after a character keeps it whole.
TEST(SiteLoader, AHashStartsACommentOnlyAfterABlank) {
  struct Row {
    const char* name;
    std::string line;
    std::string name_read;
  } rows[] = {
      {"glued to the value", "name = Школа#5", "Школа#5"},
      {"after a space", "name = Школа #5", "Школа"},
      {"after a tab", "name = Школа\t# the school", "Школа"},
      {"two of them", "name = a#b # c", "a#b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeFiles fs;
    fs.files["/site/c.conf"] = "# a comment line\n[object]  # the first\n" + row.line +
                               "\nnumber = 1\naddress = 1\n";
    SiteReading reading;
    reading.sections = kSimulator;
    reading.files = &fs;
    const LoadedSite site = LoadSite("/site/c.conf", reading);
    ASSERT_TRUE(site.ok()) << ErrorLines(site.mistakes.errors())[0];
    ASSERT_EQ(site.objects.size(), 1u);
    EXPECT_EQ(site.objects[0].config.name, row.name_read);
  }
}

// Why a schedule file is no schedule file is said in the user's language, as the rest is.
TEST(SiteLoader, AFileThatIsNoScheduleIsToldInRussian) {
  FakeFiles fs;
  fs.files["/site/c.conf"] = kObject + "schedule = park.bin\n";
  fs.files["/site/park.bin"] = "xy";
  SiteReading reading;
  reading.sections = kSimulator;
  reading.files = &fs;
  const LoadedSite site = LoadSite("/site/c.conf", reading);
  ASSERT_EQ(site.mistakes.errors().size(), 1u);
  EXPECT_EQ(site.mistakes.errors()[0].MessageIn(Language::kRussian),
            "файл /site/park.bin — не файл расписания: короче своего 4-байтового смещения таблицы");
}

TEST(SiteLoader, AFileThatIsNoFile) {
  FakeFiles fs;
  fs.folders.insert("/site/folder.conf");
  SiteReading reading;
  reading.sections = kSimulator;
  reading.files = &fs;
  for (const auto& [path, message] :
       {std::pair<std::string, std::string>{"/site/folder.conf",
                                            "/site/folder.conf: a folder, not a configuration file"},
        {"/site/none.conf",
         "/site/none.conf: no such file: check the configuration file's name and folder"}}) {
    SCOPED_TRACE(path);
    const LoadedSite site = LoadSite(path, reading);
    EXPECT_EQ(ErrorLines(site.mistakes.errors()), Lines{message});
    EXPECT_TRUE(site.objects.empty());
  }
}

}  // namespace
