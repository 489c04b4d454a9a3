// Files of the state folder written as a group and flushed together.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/private_files.h"
#include "temp_dir.h"

namespace vandu {
namespace {

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FlushGroup, WritesEveryFileWholeAndPrivate) {
  testsupport::TempDir dir;
  FlushGroup group;
  // More files than the group keeps open at once.
  constexpr int kFiles = 700;
  for (int i = 0; i < kFiles; ++i)
    ASSERT_TRUE(group.write(dir.path() / (std::to_string(i) + ".json"), "item " + std::to_string(i)));
  ASSERT_TRUE(group.flush());
  for (int i = 0; i < kFiles; ++i) {
    const auto path = dir.path() / (std::to_string(i) + ".json");
    EXPECT_EQ(read(path), "item " + std::to_string(i));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, kPrivateFileMode & ~0022u) << path;
  }
  // A flush with nothing written succeeds.
  EXPECT_TRUE(group.flush());
}

TEST(FlushGroup, ReplacesAnExistingFileAndReportsAFolderThatIsNotThere) {
  testsupport::TempDir dir;
  dir.write("old.json", "a much longer old text");
  FlushGroup group;
  ASSERT_TRUE(group.write(dir.path() / "old.json", "new"));
  const Status missing = group.write(dir.path() / "no-such-folder" / "x.json", "x");
  EXPECT_FALSE(missing);
  ASSERT_TRUE(group.flush());
  EXPECT_EQ(read(dir.path() / "old.json"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no-such-folder"));
}

}  // namespace
}  // namespace vandu
