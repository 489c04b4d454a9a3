/*
 * Reads whole files and writes buffers in loops that retry on EINTR, turning errno into an Error
 * through strerror. replace_file chains write_all, a data flush, close and rename, so the path
 * changes in one step.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vandu {
namespace {

constexpr std::size_t kReadChunk = 1 << 16;
constexpr mode_t kNewFileMode = 0666;  // less the user's umask, as any new file

Error errno_error(int code) { return Error(std::strerror(code)); }

}  // namespace

Result<std::string> read_file_bytes(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno_error(errno);
  std::string bytes;
  struct stat info {};
  // The size is only a reservation hint for regular files. A failed fstat just skips it.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[kReadChunk];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return errno_error(code);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno_error(errno);
    // A zero-byte write would loop forever, so it is reported as EIO.
    if (wrote == 0) return errno_error(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return {};
}

Status replace_file(const std::filesystem::path& path, std::string_view bytes) {
  // The process id keeps two runs at once apart; O_EXCL never takes over a
  // file of that name left by another.
  std::filesystem::path fresh = path;
  // For example, "notes.md" written by process 4242 goes first to "notes.md.new-4242".
  fresh += ".new-" + std::to_string(::getpid());
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return errno_error(errno);
  Status outcome = write_all(fd, bytes);
  // Each later step runs only while the outcome is still good. A close error is kept only if
  // nothing failed earlier.
  if (outcome && ::fdatasync(fd) != 0) outcome = errno_error(errno);
  if (::close(fd) != 0 && outcome) outcome = errno_error(errno);
  if (outcome && ::rename(fresh.c_str(), path.c_str()) != 0) outcome = errno_error(errno);
  // Any failure, including a failed rename, removes the new file.
  if (!outcome) ::unlink(fresh.c_str());
  return outcome;
}

}  // namespace vandu
