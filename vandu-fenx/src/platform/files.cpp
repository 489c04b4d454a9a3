/*
 * Reads whole files into memory: read_file_bytes with no size limit, and read_item_file for items,
 * which refuses anything but a regular file or anything over a byte bound. read_item_file checks
 * the path's type by stat before opening, opens without blocking, checks the open descriptor
 * again, then reads in 64 KiB chunks. It enforces the bound while reading because the file may
 * grow after fstat. display_path turns a path into text for showing.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>

#include "util/system_error_text.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

// A 64 KiB read buffer, held on the stack by both readers.
constexpr size_t kReadChunk = size_t{1} << 16;
constexpr double kBytesPerMegabyte = 1'000'000.0;

Error system_error(int err) { return make_error(system_error_text(err)); }

// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

struct SpecialFile {
  mode_t type;
  const char* what;
};

constexpr std::array<SpecialFile, 4> kSpecialFiles = {{
    {S_IFIFO, "a FIFO"},
    {S_IFSOCK, "a socket"},
    {S_IFCHR, "a character device"},
    {S_IFBLK, "a block device"},
}};

// Nothing when the file may be read; a directory keeps the system's own text.
std::optional<Error> refuse_unless_regular(const struct stat& st) {
  const mode_t type = st.st_mode & S_IFMT;
  if (type == S_IFREG) return std::nullopt;
  // A directory keeps the system's own text for EISDIR rather than one from the table below.
  if (type == S_IFDIR) return system_error(EISDIR);
  for (const SpecialFile& special : kSpecialFiles) {
    if (special.type == type) return make_error(std::string("is ") + special.what + ", not a regular file");
  }
  return make_error("not a regular file");
}

Error too_large(size_t max_bytes) {
  char text[64];
  // With a bound of 256,000,000 this reads "file too large: more than 256.0 MB".
  std::snprintf(text, sizeof text, "file too large: more than %.1f MB",
                static_cast<double>(max_bytes) / kBytesPerMegabyte);
  return make_error(text);
}

Result<std::string> read_bounded(int fd, size_t expected, size_t max_bytes) {
  std::string data;
  // expected is only a reserve hint from fstat; the loop goes by what read returns.
  data.reserve(expected);
  char buf[kReadChunk];
  for (;;) {
    ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    if (got == 0) return data;
    // Compared as room left rather than as a sum, so it cannot overflow; data never passes
    // max_bytes, and a file grown past the bound after fstat is refused rather than cut.
    if (static_cast<size_t>(got) > max_bytes - data.size()) return too_large(max_bytes);
    data.append(buf, static_cast<size_t>(got));
  }
}

}  // namespace

Result<std::string> read_file_bytes(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return system_error(errno);
  std::string data;
  struct stat st;
  // A failed fstat or a size of zero only skips the reserve; the file is still read to its end.
  if (fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  char buf[kReadChunk];
  for (;;) {
    ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return system_error(err);
    }
    if (got == 0) break;
    data.append(buf, static_cast<size_t>(got));
  }
  ::close(fd);
  return data;
}

Result<std::string> read_item_file(const std::filesystem::path& path, size_t max_bytes) {
  if (path.native().find('\0') != std::string::npos) return make_error("path contains a NUL byte");
  // Looked at before opening, so that a device is never opened at all.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return system_error(errno);
  if (auto refused = refuse_unless_regular(st)) return std::move(*refused);
  // Non-blocking, so that a FIFO put in the file's place since the look
  // cannot hold the open; the second look then refuses it.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return system_error(errno);
  if (::fstat(fd.get(), &st) != 0) return system_error(errno);
  if (auto refused = refuse_unless_regular(st)) return std::move(*refused);
  // An early refusal by the size fstat reports, before any memory is reserved.
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) return too_large(max_bytes);
  try {
    return read_bounded(fd.get(), static_cast<size_t>(st.st_size), max_bytes);
  } catch (const std::bad_alloc&) {
    return system_error(ENOMEM);
  }
}

// The path's bytes are decoded lossily as UTF-8, so even a path that is not valid UTF-8 can be
// shown.
std::string display_path(const std::filesystem::path& path) { return decode_utf8_lossy(path.native()); }

}  // namespace fenx
