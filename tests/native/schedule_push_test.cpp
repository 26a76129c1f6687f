// A schedule pushed from the centre: each form of the payload compiled as the schedule tool
// compiles it, each mistake refused with its line, the file replaced whole in its folder, and
// the next switching moments as the cabinet's clock reaches them.
#include "tools/gateway/schedules/schedule_push.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "exchange/schedule_file.h"
#include <nlohmann/json.hpp>

#include "tools/gateway/schedules/schedule_desk.h"
#include "tools/gateway/schedules/schedule_digest.h"
#include "tools/gateway/schedules/schedule_folder.h"
#include "tools/gateway/schedules/switching_moments.h"
#include "tools/schedule/schedule_text.h"

namespace {

using namespace std::chrono;
using namespace toran::gateway::schedules;
namespace fs = std::filesystem;

const sys_seconds kNow = sys_days{year{2027} / 1 / 3} + hours{12};
constexpr const char* kText = "before 1 1 1\n01.01 08:00 0 0 0\n01.01 17:00 1 1 0\n";
constexpr const char* kRules = "place 55.75 37.62\nutc_offset +3\n";

std::vector<std::uint8_t> Compiled(const char* text) {
  return toran::exchange::CompileSchedule(*toran::schedule::ParseScheduleText(text).schedule);
}

std::string Base64Of(const std::vector<std::uint8_t>& bytes) {
  static constexpr char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += k[n >> 18 & 63];
    out += k[n >> 12 & 63];
    out += i + 1 < bytes.size() ? k[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? k[n & 63] : '=';
  }
  return out;
}

std::string Json(const std::string& key, const std::string& value) {
  std::string escaped;
  for (const char c : value) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  return "{\"id\": \"s-1\", \"" + key + "\": \"" + escaped + "\"}";
}

// Every form a centre may send gives the file the schedule tool would write, and says which
// form it was; the id is repeated.
TEST(SchedulePush, CompilesEveryFormAsTheScheduleToolDoes) {
  const std::vector<std::uint8_t> file = Compiled(kText);
  const std::string raw_file(file.begin(), file.end());
  const struct {
    const char* name;
    std::string payload;
    ScheduleSource source;
    bool same_as_text;
  } rows[] = {
      {"JSON text", Json("text", kText), ScheduleSource::kText, true},
      {"JSON file", Json("file", Base64Of(file)), ScheduleSource::kFile, true},
      {"JSON sun", Json("sun", kRules), ScheduleSource::kSun, false},
      {"raw text", kText, ScheduleSource::kText, true},
      {"raw text with Notepad's mark", std::string("\xEF\xBB\xBF") + kText, ScheduleSource::kText,
       true},
      {"raw rules", std::string("# Moscow\n") + kRules, ScheduleSource::kSun, false},
      {"raw file", raw_file, ScheduleSource::kFile, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CompiledPush push = CompilePush(row.payload, kNow);
    ASSERT_EQ(push.refusal, PushRefusal::kNone) << push.detail;
    EXPECT_EQ(push.source, row.source);
    if (row.same_as_text) EXPECT_EQ(push.file, file);
    EXPECT_TRUE(toran::exchange::ReadScheduleFile(push.file).error.empty());
    if (row.payload.starts_with("{")) EXPECT_EQ(push.id, "\"s-1\"");
  }
  // Rules without a year are for the current one: the schedule is in force now.
  EXPECT_EQ(CompilePush(kRules, kNow).year, 2027);
  EXPECT_TRUE(CompilePush("{\"text\": \"before 0 0 0\", \"coordinated\": true}", kNow).coordinated);
}

// Each refusal has its code; a bad schedule names every mistake by its line, as the schedule
// tool does, and gives no file.
TEST(SchedulePush, RefusesWithTheReasonAndEveryMistake) {
  const struct {
    const char* name;
    std::string payload;
    PushRefusal refusal;
  } rows[] = {
      {"no JSON", "{\"text\": ", PushRefusal::kBadJson},
      {"JSON then a NUL", std::string("{\"text\": \"before 0 0 0\"}\0junk", 30),
       PushRefusal::kBadJson},
      {"two forms", "{\"text\": \"\", \"sun\": \"\"}", PushRefusal::kBadJson},
      {"no form", "{\"id\": 5}", PushRefusal::kBadJson},
      {"unknown field", "{\"text\": \"\", \"when\": 1}", PushRefusal::kBadJson},
      {"a text not a string", "{\"text\": 5}", PushRefusal::kBadJson},
      {"an id too long", "{\"text\": \"\", \"id\": \"" + std::string(129, 'x') + "\"}",
       PushRefusal::kBadJson},
      {"bad base64", "{\"file\": \"AB$=\"}", PushRefusal::kBadBase64},
      {"base64 of no schedule", "{\"file\": \"AAAA\"}", PushRefusal::kBadSchedule},
      {"bad text", "before 0 0 0\n15.06 25:00 1 1 1\n31.02 12:00 1 0 0\n",
       PushRefusal::kBadSchedule},
      {"bad rules", "place 95 37\nutc_offset +3\n", PushRefusal::kBadSchedule},
      {"UTF-16", std::string("\xFF\xFE" "b\0e\0", 6), PushRefusal::kBadSchedule},
      {"too large", std::string(kMaxPushBytes + 1, '#'), PushRefusal::kTooLarge},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CompiledPush push = CompilePush(row.payload, kNow);
    EXPECT_EQ(push.refusal, row.refusal) << push.detail;
    EXPECT_TRUE(push.file.empty());
    EXPECT_FALSE(push.detail.empty());
  }
  const CompiledPush bad = CompilePush("before 0 0 0\n15.06 25:00 1 1 1\n31.02 12:00 1 0 0\n", kNow);
  ASSERT_EQ(bad.mistakes.size(), 2u);
  EXPECT_EQ(bad.mistakes[0].line, 2);
  EXPECT_EQ(bad.mistakes[1].line, 3);
  EXPECT_EQ(CompilePush("place 95 37\n", kNow).mistakes.at(0).line, 1);
}

TEST(ScheduleDigest, IsTheSha256ThatSha256sumPrints) {
  const std::string abc = "abc";
  EXPECT_EQ(Sha256Hex({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

class ScheduleFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("schedule_folder_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  static std::vector<std::uint8_t> Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path folder_;
};

// A replaced file is whole, readable by its group only, and nothing else is left in the folder.
TEST_F(ScheduleFolderTest, ReplacesTheFileWholeAndLeavesNothingElse) {
  const ScheduleFolder folder(folder_.string());
  const std::vector<std::uint8_t> first = Compiled(kText), second = Compiled("before 0 1 0\n");
  ASSERT_EQ(folder.Replace("7.bin", first), "");
  ASSERT_EQ(folder.Replace("7.bin", second), "");
  EXPECT_EQ(Read(folder.PathOf("7.bin")), second);
  struct stat st {};
  ASSERT_EQ(::stat(folder.PathOf("7.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(ScheduleFolderTest, SaysWhyWhenTheFolderIsMissing) {
  const ScheduleFolder folder((folder_ / "missing").string());
  const std::string why = folder.Replace("1.bin", Compiled(kText));
  EXPECT_NE(why.find("missing"), std::string::npos) << why;
  EXPECT_NE(why.find("No such file"), std::string::npos) << why;
}

// The plug-in opens the file anew at every call: a reader in a tight loop beside a stream of
// replacements reads the old schedule or the new one, never a part.
TEST_F(ScheduleFolderTest, AReaderNeverSeesAPartialFile) {
  const ScheduleFolder folder(folder_.string());
  std::vector<std::uint8_t> a = Compiled(kText), b = Compiled("before 0 1 0\n01.01 06:00 1 0 1\n");
  ASSERT_EQ(folder.Replace("3.bin", a), "");
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, torn{0};
  std::thread reader([&] {
    while (!done) {
      const std::vector<std::uint8_t> seen = Read(folder.PathOf("3.bin"));
      if (seen != a && seen != b) ++torn;
      ++reads;
    }
  });
  for (int i = 0; i < 300; ++i) ASSERT_EQ(folder.Replace("3.bin", i % 2 ? a : b), "");
  while (reads < 50) std::this_thread::yield();
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
}

// A cabinet starts with its site file's schedule; a push replaces it in the folder, a refused
// one leaves the file in force untouched, and the next start finds the pushed one again.
TEST_F(ScheduleFolderTest, TheDeskKeepsWhatIsInForce) {
  const std::string site_file = (folder_ / "park.bin").string();
  {
    const std::vector<std::uint8_t> bytes = Compiled(kText);
    std::ofstream(site_file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
  }
  fs::create_directories(folder_ / "pushed");
  const ScheduleFolder pushed((folder_ / "pushed").string());
  {
    ScheduleDesk desk(pushed);
    EXPECT_EQ(desk.Adopt(7, site_file), site_file);
    EXPECT_EQ(desk.Find(7)->source, ScheduleSource::kSiteFile);
    EXPECT_EQ(desk.Adopt(8, ""), "");
    EXPECT_EQ(desk.Adopt(9, (folder_ / "missing.bin").string()), (folder_ / "missing.bin").string());
    EXPECT_NE(desk.Find(9)->problem.find("no schedule applies"), std::string::npos);

    const CompiledPush sun = CompilePush(kRules, kNow);
    const PushOutcome taken = desk.Push(7, sun);
    ASSERT_EQ(taken.refusal, PushRefusal::kNone) << taken.detail;
    EXPECT_EQ(taken.path, pushed.PathOf("7.bin"));
    EXPECT_EQ(Read(taken.path), sun.file);
    EXPECT_EQ(desk.Find(7)->digest, Sha256Hex(sun.file));

    const CompiledPush bad = CompilePush("before 0 0 0\n15.06 25:00 1 1 1\n", kNow);
    const PushOutcome refused = desk.Push(7, bad);
    EXPECT_EQ(refused.refusal, PushRefusal::kBadSchedule);
    EXPECT_EQ(Read(pushed.PathOf("7.bin")), sun.file);
    EXPECT_EQ(desk.Find(7)->source, ScheduleSource::kSun);
    const auto answer = nlohmann::json::parse(PushAnswer(bad, refused, desk.Find(7)));
    EXPECT_EQ(answer["reason"], "bad_schedule");
    EXPECT_EQ(answer["mistakes"][0]["line"], 2);

    const auto state = nlohmann::json::parse(desk.StateMessage(7, true, kNow));
    EXPECT_EQ(state["digest"], Sha256Hex(sun.file));
    EXPECT_EQ(state["source"], "sun");
    EXPECT_EQ(state["year"], 2027);
    EXPECT_EQ(state["following"], true);
    EXPECT_EQ(state["next"]["output1"].size(), 3u);
    EXPECT_EQ(state["next"]["output1"][0]["on"], true);  // at noon: on at dusk next

    // A cabinet without a schedule has the message of none, until one is pushed to it.
    const auto none = nlohmann::json::parse(desk.StateMessage(8, true, kNow));
    EXPECT_EQ(none["digest"], nullptr);
    EXPECT_EQ(none["following"], false);
    ASSERT_EQ(desk.Push(8, sun).refusal, PushRefusal::kNone);
    EXPECT_EQ(nlohmann::json::parse(desk.StateMessage(8, true, kNow))["digest"], Sha256Hex(sun.file));
  }
  ScheduleDesk again(pushed);
  EXPECT_EQ(again.Adopt(7, site_file), pushed.PathOf("7.bin"));
  EXPECT_EQ(again.Find(7)->source, ScheduleSource::kSun);
  EXPECT_EQ(again.Find(7)->year, 2027);
  EXPECT_EQ(ScheduleDesk(std::nullopt).Push(7, CompilePush(kText, kNow)).refusal,
            PushRefusal::kNoFolder);
}

// The cabinet's clock reaches a start on 29 February only in a leap year; in another it comes
// at 1 March 00:00. Switches wrap from the year's last entry to "before" at 1 January.
TEST(NextSwitches, FollowTheCabinetsClock) {
  using S = Switch;
  const auto at = [](int y, int m, int d, int h, int min = 0) {
    return sys_days{year{y} / m / d} + hours{h} + minutes{min};
  };
  const auto parse = [](const char* text) {
    return *toran::schedule::ParseScheduleText(text).schedule;
  };
  {
    SCOPED_TRACE("on at dusk, off at dawn, every day of a short schedule");
    const auto next = NextSwitches(parse(kText), kNow);
    // Output 1: off at 01.01 08:00 and on at 17:00, once a year; next on 2028-01-01 08:00.
    ASSERT_EQ(next[0].size(), 3u);
    EXPECT_EQ(next[0][0], (S{at(2028, 1, 1, 8), false}));
    EXPECT_EQ(next[0][1], (S{at(2028, 1, 1, 17), true}));
    EXPECT_EQ(next[0][2], (S{at(2029, 1, 1, 8), false}));
    // Output 3 stays off from 17:00 and comes back on with "before" at 1 January.
    EXPECT_EQ(next[2][0], (S{at(2028, 1, 1, 0), true}));
    EXPECT_EQ(next[2][1], (S{at(2028, 1, 1, 8), false}));
  }
  {
    SCOPED_TRACE("a start on 29 February");
    const auto next = NextSwitches(parse("before 0 0 0\n29.02 12:00 1 0 0\n"), kNow);
    ASSERT_GE(next[0].size(), 3u);
    EXPECT_EQ(next[0][0], (S{at(2027, 3, 1, 0), true}));   // 2027 has none
    EXPECT_EQ(next[0][1], (S{at(2028, 1, 1, 0), false}));  // "before" again
    EXPECT_EQ(next[0][2], (S{at(2028, 2, 29, 12), true})); // 2028 has one
  }
  {
    SCOPED_TRACE("an output that never switches");
    EXPECT_TRUE(NextSwitches(parse("before 0 0 0\n"), kNow)[1].empty());
  }
}

}  // namespace
