// export: an item's blob, or one or all attachments of a bundle, to a file,
// a folder or standard output. The vault is only read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "app/output.h"
#include "commands/commands.h"
#include "commands/read_commands.h"
#include "commands/text_arguments.h"
#include "platform/file_io.h"
#include "platform/std_streams.h"
#include "util/terminal_text.h"
#include "util/unicode_case.h"
#include "vault/bundles.h"
#include "vault/folders.h"
#include "vault/vault_open.h"

namespace vandu {
namespace {

constexpr std::string_view kStdoutPath = "-";
constexpr std::string_view kNoBlobMessage = "this vandu has no blob to export";
constexpr std::string_view kBlobNotCachedMessage =
    "blob is not cached locally yet \xE2\x80\x94 open the vandu in the app to download it";
constexpr std::size_t kReadChunkBytes = 1 << 16;
constexpr char kHiddenCharReplacement = '_';

Error system_error_now() {
  return Error(std::error_code(errno != 0 ? errno : EIO, std::generic_category()).message());
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  const auto fail = [&path] { return system_error_now().context("reading " + display_path(path)); };
  errno = 0;
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) return fail();
  std::string bytes;
  std::string chunk(kReadChunkBytes, '\0');
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
    bytes.append(chunk, 0, got);
    if (got < chunk.size()) break;
  }
  if (std::ferror(file.get())) return fail();
  return bytes;
}

// Files are opened without following a symbolic link in the last step: a
// link planted where an export lands would send the bytes elsewhere.
constexpr int kWriteFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kFileMode = 0666;  // less the user's umask, as any new file
// Numbered forms tried for a name already taken: "name (2).ext" onwards.
constexpr int kMaxNumberedNames = 10000;

// Writes `bytes` to the open `fd` of `path` and closes it; errors carry
// "writing {shown}". A regular file that could not be written whole (a full
// disk) is removed: a cut-off copy would pass for the export.
Status write_and_close(int fd, const std::filesystem::path& path, std::string_view bytes,
                       const std::string& shown) {
  Status written = write_all(fd, bytes);
  struct stat status {};
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  if (::close(fd) != 0 && written) written = system_error_now();
  if (!written) {
    if (regular) ::unlink(path.c_str());
    return std::move(written).take_error().context("writing " + shown);
  }
  return {};
}

// Creates or truncates the file the user named and writes `bytes`.
Status write_file(const std::filesystem::path& path, std::string_view bytes, const std::string& shown) {
  errno = 0;
  const int fd = ::open(path.c_str(), kWriteFlags | O_TRUNC, kFileMode);
  if (fd < 0) return system_error_now().context("writing " + shown);
  return write_and_close(fd, path, bytes, shown);
}

// "name (n).ext" for the n-th use of `name`, cut to fit as `name` was.
std::string numbered_name(const std::string& name, int n) {
  const std::size_t dot = extension_start(name);
  return fitted_file_name(std::string_view(name).substr(0, dot), " (" + std::to_string(n) + ")",
                          std::string_view(name).substr(dot));
}

// The names an export has written, as a file system that ignores letter
// case, or the difference between a precomposed letter and a letter with its
// combining mark, compares them: two attachments whose names differ only so
// would be one file on such a system (Windows, macOS), so the second takes
// a numbered form on every system.
class WrittenNames {
 public:
  bool taken(const std::string& name) const { return folded_.contains(folded(name)); }
  void add(const std::string& name) { folded_.insert(folded(name)); }

 private:
  static std::string folded(const std::string& name) { return unicode_lower(unicode_composed(name)); }
  std::set<std::string> folded_;
};

// Writes `bytes` to a new file in `folder` under `name`, or under its first
// numbered form that is free: an existing file (one written by this export
// or left from before, a link, a folder) is never replaced or followed.
// Returns the path written.
Result<std::filesystem::path> write_new_file(const std::filesystem::path& folder, const std::string& name,
                                             std::string_view bytes, WrittenNames& written_names) {
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    const std::string candidate = n == 1 ? name : numbered_name(name, n);
    if (written_names.taken(candidate)) continue;
    const std::filesystem::path target = folder / candidate;
    errno = 0;
    const int fd = ::open(target.c_str(), kWriteFlags | O_EXCL, kFileMode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return system_error_now().context("writing " + display_path(target));
    if (Status written = write_and_close(fd, target, bytes, display_path(target)); !written)
      return std::move(written).take_error();
    written_names.add(candidate);
    return target;
  }
  errno = EEXIST;
  return system_error_now().context("writing " + display_path(folder / name));
}

bool prints_reports(OutputMode mode) { return !is_json_mode(mode); }

Status write_out(const std::string& out, std::string_view bytes, OutputMode mode) {
  // The bytes go out as they are into a pipe or a file; a terminal would
  // obey the escape sequences a stored file may hold (set the clipboard,
  // rewrite the screen), so there they are shown as get --raw shows them.
  if (out == kStdoutPath) return write_stdout(stdout_is_terminal() ? terminal_safe_body(bytes) : bytes);
  if (Status written = write_file(out, bytes, out); !written) return written;
  if (!prints_reports(mode)) return print_json(mode, nlohmann::json{{"bytes", bytes.size()}, {"path", out}});
  return write_stdout("wrote " + std::to_string(bytes.size()) + " bytes to " + terminal_safe(out) + "\n");
}

Error manifest_mismatch() { return exit_error(EXIT_FAILURE, std::string(kBundleMismatchMessage)); }

Status export_all(const std::string& out, OutputMode mode, const std::vector<Attachment>& manifest,
                  std::string_view blob) {
  const std::filesystem::path folder(out);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Error(error.message()).context("creating " + out);
  WrittenNames written_names;
  for (std::size_t i = 0; i < manifest.size(); ++i) {
    const auto bytes = attachment_bytes(manifest, i, blob);
    if (!bytes) return manifest_mismatch();
    // Stored names come from elsewhere: only their final plain component is
    // used, with characters that hide or reorder text replaced.
    const std::string name = hidden_replaced(export_file_name(manifest[i].name), kHiddenCharReplacement);
    auto written = write_new_file(folder, name, *bytes, written_names);
    if (!written) return std::move(written).take_error();
  }
  if (!prints_reports(mode))
    return print_json(mode, nlohmann::json{{"attachments", manifest.size()}, {"dir", out}});
  return write_stdout("wrote " + std::to_string(manifest.size()) + " attachment(s) to " + terminal_safe(out) +
                      "\n");
}

Status export_bundle(const ExportArgs& args, OutputMode mode, const std::vector<Attachment>& manifest,
                     std::string_view blob) {
  if (args.all) return export_all(args.out, mode, manifest, blob);
  std::size_t index = 0;
  if (args.attachment) {
    const auto found = find_attachment(manifest, *args.attachment);
    if (!found) return exit_error(kExitNotFound, "no attachment '" + *args.attachment + "' on this vandu");
    index = *found;
  } else if (manifest.size() != 1) {
    return exit_error(kExitUsage, "vandu is a bundle of " + std::to_string(manifest.size()) +
                                      " files; pass --attachment <name|id> or --all <dir>");
  }
  const auto bytes = attachment_bytes(manifest, index, blob);
  if (!bytes) return manifest_mismatch();
  return write_out(args.out, *bytes, mode);
}

}  // namespace

Status cmd_export(ExportArgs args, const RunContext& ctx) {
  if (Status text = require_utf8({{"UID", args.uid}, {"--attachment", args.attachment}}); !text) return text;
  auto db = open_vault();
  if (!db) return std::move(db).take_error();
  auto item = resolve_item(*db, args.uid);
  if (!item) return std::move(item).take_error();
  if (!item->blob_key) return exit_error(EXIT_FAILURE, std::string(kNoBlobMessage));
  // A key that is not a plain file name gives no path, so nothing outside
  // the blob folder is ever read.
  auto path = blob_path(*item->blob_key);
  if (!path) return std::move(path).take_error();
  std::error_code error;
  if (!*path || !std::filesystem::exists(std::filesystem::status(**path, error))) {
    return exit_error(EXIT_FAILURE, std::string(kBlobNotCachedMessage));
  }
  auto blob = read_whole_file(**path);
  if (!blob) return std::move(blob).take_error();
  if (item->attachments.empty()) return write_out(args.out, *blob, ctx.mode);
  return export_bundle(args, ctx.mode, item->attachments, *blob);
}

}  // namespace vandu
