#include "platform/files.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

TEST(ReadFileBytes, WholeContentOrTheSystemError) {
  testsupport::TempDir dir;
  std::string bytes("a\0b\xff", 4);
  auto path = dir.write("f.bin", bytes);
  auto read = fenx::read_file_bytes(path);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, bytes);

  auto missing = fenx::read_file_bytes(dir.path() / "nope");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

  auto folder = fenx::read_file_bytes(dir.path());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "Is a directory (os error 21)");
}

TEST(DisplayPath, ReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(fenx::display_path("/tmp/caf\xc3\xa9"), "/tmp/caf\xc3\xa9");
  EXPECT_EQ(fenx::display_path("/tmp/\xff.txt"), "/tmp/\xef\xbf\xbd.txt");
}

}  // namespace
