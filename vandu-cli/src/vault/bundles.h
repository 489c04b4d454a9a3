#pragma once
// The bundle layout: several files kept as one item. The item's blob holds
// the files' bytes back to back, in manifest order, with nothing between
// them; the manifest (the item's `attachments` column, a JSON array of
// Attachment objects) gives each file's id, name and size. An item with an
// empty manifest is a single-file item whose whole blob is the file.
//
// Writing a bundle (the `add` command; saving an item writes its manifest
// with manifest_json):
//   Bundle bundle = build_bundle({{new_id(), attachment_name_for(path), bytes}, ...});
//   store bundle.blob under the item's blob key; item.attachments = bundle.manifest
//
// Reading one (the `export` command):
//   auto index = find_attachment(item.attachments, "notes.txt");
//   auto bytes = attachment_bytes(item.attachments, *index, blob);  // nullopt: kBundleMismatchMessage
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vault/vandu_item.h"

namespace vandu {

inline constexpr std::string_view kBundleMismatchMessage = "bundle manifest does not match blob";
// The name of a file that has no usable name of its own.
inline constexpr std::string_view kFallbackFileName = "file";

// One file going into a bundle.
struct BundleFile {
  std::string id;    // unique within the bundle
  std::string name;  // usually attachment_name_for(the source path)
  std::string bytes;
};

struct Bundle {
  std::vector<Attachment> manifest;  // sizes are the exact byte lengths
  std::string blob;                  // every file's bytes, in manifest order
};

// The manifest and blob of `files`, in the order given.
Bundle build_bundle(std::vector<BundleFile> files);

// The manifest as stored in the `attachments` column: compact JSON, each
// entry with id, name, mime (only when present) and size.
std::string manifest_json(const std::vector<Attachment>& manifest);

// The name of the file at `source` as typed: its last component as UTF-8
// (invalid bytes replaced). Trailing separators and "." components do not
// count; ".." (or nothing at all) is no name.
std::optional<std::string> source_file_name(const std::filesystem::path& source);

// The name a file added from `source` gets: its source_file_name, or "file"
// when it has none.
std::string attachment_name_for(const std::filesystem::path& source);

struct BlobRange {
  uint64_t offset = 0;
  uint64_t size = 0;
};

// Where manifest[index] lies in the blob: it starts after the entries that
// come before the first entry with the same id. None when the end overflows.
std::optional<BlobRange> attachment_range(const std::vector<Attachment>& manifest, std::size_t index);

// The bytes of manifest[index] in `blob`; none when the range ends past the
// end of the blob (or cannot be represented). Bytes after the last range are
// never looked at.
std::optional<std::string_view> attachment_bytes(const std::vector<Attachment>& manifest, std::size_t index,
                                                 std::string_view blob);

// The first entry whose id, or else whose name, equals `id_or_name` exactly.
std::optional<std::size_t> find_attachment(const std::vector<Attachment>& manifest,
                                           std::string_view id_or_name);

// A stored attachment name reduced to a plain file name to write inside a
// chosen folder: only the final component ("/" and "\" both separate, a
// drive prefix such as "C:" is dropped), and "file" when that component is
// missing or names the current or parent folder. The result never leads
// outside the folder, and it names a plain file on every system the folder
// may be copied to: characters that Windows refuses or reads as a stream
// (< > : " | ? * and controls) and a trailing dot or blank (which Windows
// drops) become "_", a device name (CON, NUL, COM1, ...) gets a "_" in
// front, and a name longer than kMaxFileNameBytes is cut, keeping its
// extension.
std::string export_file_name(std::string_view stored_name);

// The longest file name most file systems take, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// `stem` + `suffix` + `extension`, the stem cut (at a character boundary)
// so that the whole fits kMaxFileNameBytes; an extension too long to leave
// room is cut as part of the stem.
std::string fitted_file_name(std::string_view stem, std::string_view suffix, std::string_view extension);

// Where the extension of `name` starts: its last dot unless that is the
// first character; the size of `name` when it has none.
std::size_t extension_start(std::string_view name);

}  // namespace vandu
