// The thread's last error as a host program reads it around a call (errno here): nothing when
// it was cleared, else the code and the C library's words for it.
#include "platform/last_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using namespace toran::platform;

TEST(LastErrorPosix, ClearedGivesNothingElseTheCodeAndItsText) {
  errno = ENOENT;
  EXPECT_EQ(LastErrorText(), std::string("errno 2 (") + std::strerror(ENOENT) + ")");
  ClearLastError();
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(LastErrorText(), "");
}

}  // namespace
