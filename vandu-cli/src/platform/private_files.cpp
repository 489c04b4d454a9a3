#include "platform/private_files.h"

#include <fcntl.h>
#include <linux/aio_abi.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace vandu {
namespace {

Error system_error(int code) { return Error(std::strerror(code)); }

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now so that a failure of close (a late write error) is seen.
  Status close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return system_error(errno);
    return {};
  }

 private:
  int fd_;
};

}  // namespace

Status create_private_dir(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), kPrivateDirMode) == 0) return {};
  const int code = errno;
  struct stat info {};
  if (code == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
  return system_error(code);
}

Status append_private(const std::filesystem::path& path, std::string_view bytes, FileSync sync) {
  Descriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kPrivateFileMode));
  if (file.get() < 0) return system_error(errno);
  ssize_t written = 0;
  do {
    written = ::write(file.get(), bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) return system_error(errno);
  if (static_cast<std::size_t>(written) != bytes.size()) return Error("short write");
  if (sync == FileSync::Data && ::fdatasync(file.get()) != 0) return system_error(errno);
  return file.close();
}

namespace {

Status write_all(int fd, std::string_view bytes, FileSync sync) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (sync == FileSync::Data && ::fdatasync(fd) != 0) return system_error(errno);
  return {};
}

}  // namespace

Status write_private_file(const std::filesystem::path& path, std::string_view bytes, FileSync sync) {
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivateFileMode));
  if (file.get() < 0) return system_error(errno);
  Status outcome = write_all(file.get(), bytes, sync);
  if (outcome) outcome = file.close();
  if (!outcome) ::unlink(path.c_str());
  return outcome;
}

namespace {

// Open files a group keeps before it flushes them, well below the usual
// limit of 1024 descriptors.
constexpr std::size_t kGroupOpenFiles = 256;

}  // namespace

FlushGroup::~FlushGroup() {
  for (const Written& file : written_) ::close(file.fd);
}

Status FlushGroup::write(const std::filesystem::path& path, std::string_view bytes) {
  if (written_.size() >= kGroupOpenFiles)
    if (Status flushed = flush(); !flushed) return flushed;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivateFileMode);
  if (fd < 0) return system_error(errno);
  if (Status outcome = write_all(fd, bytes, FileSync::None); !outcome) {
    ::close(fd);
    ::unlink(path.c_str());
    return outcome;
  }
  // Only a hint that starts the writing; flush() is what waits for it.
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  written_.push_back({fd, path});
  return {};
}

namespace {

// The flush of each descriptor, all asked of the kernel at once (Linux's
// asynchronous I/O), which lets the file system commit them together
// instead of one journal commit per new file. One result per descriptor
// (0 or an errno value), or none when the kernel offers no such flushes
// (an old kernel, the process's limit of contexts reached): the caller then
// flushes one by one.
std::optional<std::vector<int>> flush_together(const std::vector<int>& fds) {
  aio_context_t context = 0;
  if (fds.empty() || ::syscall(SYS_io_setup, static_cast<long>(fds.size()), &context) != 0)
    return std::nullopt;
  std::vector<iocb> requests(fds.size());
  std::vector<iocb*> submitted;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    requests[i] = iocb{};
    requests[i].aio_lio_opcode = IOCB_CMD_FDSYNC;
    requests[i].aio_fildes = static_cast<uint32_t>(fds[i]);
    requests[i].aio_data = i;
    submitted.push_back(&requests[i]);
  }
  std::vector<int> results(fds.size(), -1);
  long taken = ::syscall(SYS_io_submit, context, static_cast<long>(submitted.size()), submitted.data());
  if (taken < 0) taken = 0;
  std::vector<io_event> events(fds.size());
  for (long done = 0; done < taken;) {
    const long got =
        ::syscall(SYS_io_getevents, context, 1L, static_cast<long>(events.size()), events.data(), nullptr);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    for (long k = 0; k < got; ++k)
      results[events[k].data] = events[k].res < 0 ? static_cast<int>(-events[k].res) : 0;
    done += got;
  }
  ::syscall(SYS_io_destroy, context);
  // Flushes the kernel did not take (or whose outcome was lost) are done one by one.
  for (std::size_t i = 0; i < fds.size(); ++i)
    if (results[i] < 0) results[i] = ::fdatasync(fds[i]) == 0 ? 0 : errno;
  return results;
}

}  // namespace

Status FlushGroup::flush() {
  std::vector<int> fds;
  for (const Written& file : written_) fds.push_back(file.fd);
  std::optional<std::vector<int>> results = flush_together(fds);
  Status outcome;
  for (std::size_t i = 0; i < written_.size(); ++i) {
    const Written& file = written_[i];
    const int flushed = results ? (*results)[i] : (::fdatasync(file.fd) == 0 ? 0 : errno);
    if (outcome && flushed != 0) outcome = system_error(flushed).context("writing " + file.path.string());
    if (::close(file.fd) != 0 && outcome)
      outcome = system_error(errno).context("writing " + file.path.string());
  }
  written_.clear();
  return outcome;
}

Status sync_folder(const std::filesystem::path& path) {
  Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return system_error(errno);
  if (::fsync(folder.get()) != 0) return system_error(errno);
  return folder.close();
}

}  // namespace vandu
