// The POSIX side of the schedule's file access, on real files: what exists, what opens, and
// reads at the file pointer that stop at the end of the file.
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <string>

#include "exchange/system_schedule_files.h"

namespace {

TEST(ScheduleFilesPosix, ExistsOpensAndReads) {
  char folder[] = "/tmp/schedule_files_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/plan.bin";
  std::ofstream(path, std::ios::binary) << "0123456789";

  toran::exchange::SystemScheduleFiles files;
  EXPECT_TRUE(files.Exists(path));
  EXPECT_FALSE(files.Exists(folder));  // a directory is no file
  EXPECT_FALSE(files.Exists(path + ".missing"));

  auto opened = files.Open(path);
  ASSERT_NE(opened.file, nullptr);
  std::array<std::uint8_t, 4> bytes{};
  EXPECT_EQ(opened.file->Read(bytes), 4u);  // from the start, then on from there
  EXPECT_EQ(bytes[0], '0');
  EXPECT_EQ(opened.file->Read(bytes), 4u);
  EXPECT_EQ(bytes[0], '4');
  ASSERT_TRUE(opened.file->Seek(8));
  EXPECT_EQ(opened.file->Read(bytes), 2u);
  EXPECT_EQ(bytes[0], '8');
  ASSERT_TRUE(opened.file->Seek(20));  // past the end: nothing to read there
  EXPECT_EQ(opened.file->Read(bytes), 0u);
  opened.file.reset();

  auto missing = files.Open(path + ".missing");
  EXPECT_EQ(missing.file, nullptr);
  EXPECT_EQ(missing.error, static_cast<std::uint32_t>(ENOENT));

  unlink(path.c_str());
  rmdir(folder);
}

}  // namespace
