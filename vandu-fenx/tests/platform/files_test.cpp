/*
 * Tests the file helpers of platform/files.h against real files made in a temporary folder.
 * read_file_bytes returns a file's exact bytes or the system's error text. read_item_file reads
 * only regular files no larger than a given bound, judging the target of a symbolic link, and
 * names each refusal in a fixed text. display_path turns a path into printable text. Error texts
 * are compared word for word, so any change to their wording breaks these tests.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ReadFileBytes, WholeContentOrTheSystemError) {
  testsupport::TempDir dir;
  // Four bytes with a NUL in the middle and a byte above 0x7F, so a read that stopped at a
  // terminator or changed the bytes as text would fail the comparison.
  std::string bytes("a\0b\xff", 4);
  auto path = dir.write("f.bin", bytes);
  auto read = fenx::read_file_bytes(path);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, bytes);

  auto missing = fenx::read_file_bytes(dir.path() / "nope");
  ASSERT_FALSE(missing.ok());
  // System errors carry the system's message and the error number; on Linux 2 is ENOENT and 21 is
  // EISDIR.
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

  auto folder = fenx::read_file_bytes(dir.path());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "Is a directory (os error 21)");
}

// A socket file that stays bound while the test runs.
class BoundSocket {
 public:
  // The address is value-initialised and at most size minus one bytes are copied, so sun_path
  // always ends in a NUL; a longer path is cut short. bound_ stays false if bind fails, which the
  // test asserts.
  explicit BoundSocket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~BoundSocket() { ::close(fd_); }
  bool bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

TEST(ReadItemFile, ReadsOnlyRegularFilesWithinTheBound) {
  testsupport::TempDir dir;
  // The bound is in bytes; the expected error shows it in decimal megabytes, 100000 / 1000000 =
  // 0.1.
  constexpr size_t kBound = 100000;
  const std::string text = "Meeting notes\n";
  const fs::path regular = dir.write("notes.txt", text);
  // A file of exactly kBound bytes must be read and one of kBound + 1 refused, so the bound is
  // inclusive.
  const fs::path at_bound = dir.write("exact.bin", std::string(kBound, 'x'));
  const fs::path over_bound = dir.write("over.bin", std::string(kBound + 1, 'x'));
  const fs::path fifo = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path link_to_fifo = dir.path() / "link-to-pipe";
  // The two links show that the type check follows a link to its target: the link to the notes
  // reads them, and the link to the FIFO is refused as a FIFO.
  fs::create_symlink(fifo, link_to_fifo);
  const fs::path link_to_file = dir.path() / "link-to-notes";
  fs::create_symlink(regular, link_to_file);
  const fs::path socket_path = dir.path() / "sock";
  BoundSocket socket(socket_path);
  ASSERT_TRUE(socket.bound());
  // The file is cut where the system would cut the name: the part before
  // the NUL names a readable file, which must not be read in its place.
  const std::string with_nul = regular.string() + std::string("\0.pdf", 5);

  struct Case {
    fs::path path;
    std::optional<std::string> content;  // nothing: fails with `error`
    // Used only when content is empty.
    const char* error;
  };
  const Case cases[] = {
      {regular, text, ""},
      {link_to_file, text, ""},
      {at_bound, std::string(kBound, 'x'), ""},
      {over_bound, std::nullopt, "file too large: more than 0.1 MB"},
      {fifo, std::nullopt, "is a FIFO, not a regular file"},
      {link_to_fifo, std::nullopt, "is a FIFO, not a regular file"},
      {socket_path, std::nullopt, "is a socket, not a regular file"},
      {"/dev/zero", std::nullopt, "is a character device, not a regular file"},
      {"/dev/null", std::nullopt, "is a character device, not a regular file"},
      {dir.path(), std::nullopt, "Is a directory (os error 21)"},
      {dir.path() / "missing", std::nullopt, "No such file or directory (os error 2)"},
      {fs::path(with_nul), std::nullopt, "path contains a NUL byte"},
  };
  for (const Case& c : cases) {
    // Each failure message names the path of the case it came from.
    SCOPED_TRACE(c.path.string());
    auto read = fenx::read_item_file(c.path, kBound);
    if (c.content) {
      ASSERT_TRUE(read.ok()) << read.error();
      EXPECT_EQ(*read, *c.content);
    } else {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error(), c.error);
    }
  }
}

TEST(ReadItemFile, NamesTheBoundInDecimalMegabytes) {
  testsupport::TempDir dir;
  const fs::path sparse = dir.path() / "sparse.bin";
  // resize_file makes a sparse file of 300,000,000 bytes that needs no disk blocks; refusing it
  // depends on its size, not on its content. The bound 256,000,000 prints as 256.0, so the text
  // keeps one decimal even for whole megabytes.
  dir.write("sparse.bin", "");
  fs::resize_file(sparse, 300'000'000);
  auto read = fenx::read_item_file(sparse, 256'000'000);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), "file too large: more than 256.0 MB");
}

TEST(DisplayPath, ReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(fenx::display_path("/tmp/caf\xc3\xa9"), "/tmp/caf\xc3\xa9");
  // The byte 0xFF is not valid UTF-8 and becomes the three-byte replacement character U+FFFD,
  // while the valid sequence above passes unchanged.
  EXPECT_EQ(fenx::display_path("/tmp/\xff.txt"), "/tmp/\xef\xbf\xbd.txt");
}

}  // namespace
