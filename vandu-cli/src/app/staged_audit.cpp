#include "app/staged_audit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/private_files.h"
#include "vault/folders.h"
#include "vault/item_json.h"

namespace vandu {
namespace {

constexpr std::string_view kStagedPrefix = "audit-pending-";
constexpr std::string_view kStagedSuffix = ".log";
constexpr std::string_view kMakingSuffix = ".new";
// How far back from its end the log is searched for lines that a killed run
// appended just before it could empty its staged file.
constexpr off_t kLogTailSearched = off_t{4} << 20;

std::atomic<unsigned> staged_files_made{0};

bool write_whole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::optional<std::string> read_whole(int fd, off_t from = 0) {
  std::string text;
  char chunk[1 << 16];
  for (off_t at = from;;) {
    const ssize_t got = ::pread(fd, chunk, sizeof chunk, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
    at += got;
  }
}

// The log ends with `lines` already (or holds them near its end).
bool log_holds(const std::filesystem::path& log, std::string_view lines) {
  const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool held = false;
  if (::fstat(fd, &info) == 0) {
    const off_t from = info.st_size > kLogTailSearched ? info.st_size - kLogTailSearched : 0;
    if (auto tail = read_whole(fd, from)) held = tail->find(lines) != std::string::npos;
  }
  ::close(fd);
  return held;
}

// The lines with "recovered": true added to each line's details.
std::string marked_recovered(std::string_view lines) {
  std::string marked;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    nlohmann::json line = nlohmann::json::parse(lines.substr(start, end - start), nullptr, false);
    if (line.is_object() && line["details"].is_object()) {
      line["details"]["recovered"] = true;
      marked += compact_json(line) + "\n";
    }
    start = end + 1;
  }
  return marked;
}

void append_flushed(std::string_view lines) {
  if (lines.empty() || !ensure_state_dir()) return;
  const auto log = audit_log_path();
  if (!log) return;
  // Losing the lines is the documented outcome of a failed write.
  append_private(*log, lines, FileSync::Data).ok();
}

void settle_file(const std::filesystem::path& path,
                 const std::function<std::optional<bool>(const UnsettledBatch&)>& committed) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  // A run that still lives holds the lock of its file.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  bool settled = true;
  if (auto text = read_whole(fd); text && !text->empty()) {
    const std::size_t end_of_check = text->find('\n');
    UnsettledBatch batch;
    batch.check = text->substr(0, end_of_check);
    if (end_of_check != std::string::npos) batch.lines = text->substr(end_of_check + 1);
    const std::optional<bool> outcome = batch.lines.empty() ? std::optional<bool>(false) : committed(batch);
    if (!outcome) {
      settled = false;
    } else if (*outcome) {
      const auto log = audit_log_path();
      if (!log || !log_holds(*log, batch.lines)) append_flushed(marked_recovered(batch.lines));
    }
  }
  if (settled) ::unlink(path.c_str());
  ::close(fd);
}

}  // namespace

StagedAudit::~StagedAudit() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
}

bool StagedAudit::open_file() {
  if (fd_ >= 0) return true;
  const auto folder = ensure_state_dir();
  if (!folder) return false;
  const std::string name = std::string(kStagedPrefix) + std::to_string(::getpid()) + "-" +
                           std::to_string(staged_files_made.fetch_add(1));
  // Made under another name and locked before it gets its own, so that no
  // other run can take it for the file of an ended run.
  const std::filesystem::path making = *folder / (name + std::string(kMakingSuffix));
  const int fd = ::open(making.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivateFileMode);
  if (fd < 0) return false;
  path_ = *folder / (name + std::string(kStagedSuffix));
  if (::flock(fd, LOCK_EX) != 0 || ::rename(making.c_str(), path_.c_str()) != 0 || !sync_folder(*folder)) {
    ::unlink(making.c_str());
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void StagedAudit::stage(std::string_view check, std::string_view lines) {
  lines_.assign(lines);
  if (!open_file()) return;
  std::string text(check);
  text += '\n';
  text += lines;
  // The file holds the previous batch only when that one could not be
  // emptied; either way it is replaced whole.
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0 || !write_whole(fd_, text) ||
      ::fdatasync(fd_) != 0)
    empty();
}

void StagedAudit::settle() {
  append_flushed(lines_);
  lines_.clear();
  empty();
}

void StagedAudit::drop() {
  lines_.clear();
  empty();
}

void StagedAudit::empty() {
  // An emptied file tells a later run that nothing is unsettled; the truncation
  // needs no flush of its own: after a power cut the log is searched for the
  // lines before they would be appended twice.
  if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0) {
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
  }
}

void recover_unsettled_audit(const std::function<std::optional<bool>(const UnsettledBatch&)>& committed) {
  const auto folder = state_dir();
  if (!folder) return;
  DIR* listing = ::opendir(folder->c_str());
  if (listing == nullptr) return;
  std::vector<std::filesystem::path> staged;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.starts_with(kStagedPrefix) && name.ends_with(kStagedSuffix))
      staged.push_back(*folder / entry->d_name);
  }
  ::closedir(listing);
  for (const auto& path : staged) settle_file(path, committed);
}

}  // namespace vandu
