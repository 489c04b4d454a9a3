// export: an item's blob, or one or all attachments of a bundle, to a file,
// a folder or standard output. The vault is only read.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "app/output.h"
#include "commands/commands.h"
#include "commands/read_commands.h"
#include "platform/std_streams.h"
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

// Creates or truncates `path` and writes `bytes`; errors carry "writing {shown}".
Status write_file(const std::filesystem::path& path, std::string_view bytes, const std::string& shown) {
  const auto fail = [&shown] { return system_error_now().context("writing " + shown); };
  errno = 0;
  FileHandle file(std::fopen(path.c_str(), "wb"));
  if (!file) return fail();
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return fail();
  if (std::fclose(file.release()) != 0) return fail();
  return {};
}

bool prints_reports(OutputMode mode) { return !is_json_mode(mode); }

Status write_out(const std::string& out, std::string_view bytes, OutputMode mode) {
  if (out == kStdoutPath) return write_stdout(bytes);
  if (Status written = write_file(out, bytes, out); !written) return written;
  if (!prints_reports(mode)) return print_json(mode, nlohmann::json{{"bytes", bytes.size()}, {"path", out}});
  return write_stdout("wrote " + std::to_string(bytes.size()) + " bytes to " + out + "\n");
}

Error manifest_mismatch() { return exit_error(EXIT_FAILURE, std::string(kBundleMismatchMessage)); }

Status export_all(const std::string& out, OutputMode mode, const std::vector<Attachment>& manifest,
                  std::string_view blob) {
  const std::filesystem::path folder(out);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Error(error.message()).context("creating " + out);
  for (std::size_t i = 0; i < manifest.size(); ++i) {
    const auto bytes = attachment_bytes(manifest, i, blob);
    if (!bytes) return manifest_mismatch();
    // Stored names come from elsewhere; only their final plain component is used.
    const std::filesystem::path target = folder / export_file_name(manifest[i].name);
    if (Status written = write_file(target, *bytes, display_path(target)); !written) return written;
  }
  if (!prints_reports(mode))
    return print_json(mode, nlohmann::json{{"attachments", manifest.size()}, {"dir", out}});
  return write_stdout("wrote " + std::to_string(manifest.size()) + " attachment(s) to " + out + "\n");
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
