/*
 * Joins several files into one blob with a manifest of sizes, finds one entry's bytes by summing
 * the sizes before it, and turns stored or source names into plain file names. build_bundle and
 * attachment_range agree on one layout: entries back to back in manifest order, each spanning
 * exactly its recorded size. export_file_name strips a stored name to its last component, then
 * portable_name makes it writable on Windows and fitted_file_name cuts it to kMaxFileNameBytes.
 */
#include "vault/bundles.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "vault/folders.h"
#include "vault/item_json.h"

namespace vandu {
namespace {

// Both kinds of separator split a stored name on every system, so a name written on Windows splits
// the same everywhere.
constexpr std::string_view kNameSeparators = "/\\";

// Characters no Windows file name may hold (":" would write to a stream of
// another file); controls are refused too.
constexpr std::string_view kRefusedNameCharacters = "<>:\"|?*";
constexpr char kNameReplacement = '_';
// Names that Windows takes for devices, whatever their extension and case.
constexpr std::string_view kDeviceNames[] = {
    "con",         "prn",         "aux",         "nul",        "com0",    "com1",        "com2",
    "com3",        "com4",        "com5",        "com6",       "com7",    "com8",        "com9",
    "lpt0",        "lpt1",        "lpt2",        "lpt3",       "lpt4",    "lpt5",        "lpt6",
    "lpt7",        "lpt8",        "lpt9",        "conin$",     "conout$", "com\xC2\xB9", "com\xC2\xB2",
    "com\xC2\xB3", "lpt\xC2\xB9", "lpt\xC2\xB2", "lpt\xC2\xB3"};

// Only ASCII letters are lowered, so the multi-byte entries in kDeviceNames match byte for byte.
// Example: "Con .txt" gives base "Con ", then "Con", then "con", which is a device.
bool is_device_name(std::string_view name) {
  // The part before the first dot, trailing blanks ignored, as Windows reads it.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string lowered;
  for (char c : base) lowered += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (std::string_view device : kDeviceNames)
    if (lowered == device) return true;
  return false;
}

// Works byte by byte: each control byte or refused character becomes "_", then every trailing dot
// or blank does, so "a.. " becomes "a___".
std::string portable_name(std::string_view name) {
  std::string out;
  for (char c : name) {
    const bool refused =
        static_cast<unsigned char>(c) < 0x20 || kRefusedNameCharacters.find(c) != std::string_view::npos;
    out += refused ? kNameReplacement : c;
  }
  for (std::size_t i = out.size(); i > 0 && (out[i - 1] == '.' || out[i - 1] == ' '); --i)
    out[i - 1] = kNameReplacement;
  // Runs on the already replaced name, so "nul.txt" becomes "_nul.txt", while "con." has become
  // "con_" and is left alone.
  if (is_device_name(out)) out.insert(out.begin(), kNameReplacement);
  return out;
}

// A letter followed by ":", as in "C:x"; the caller drops just those two characters.
bool is_drive_prefix(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return false;
  const char letter = name[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

}  // namespace

// `files` is taken by value so each id and name can be moved out; mime stays empty and each size
// is the exact byte count appended to the blob.
Bundle build_bundle(std::vector<BundleFile> files) {
  Bundle bundle;
  for (BundleFile& file : files) {
    bundle.manifest.push_back(
        Attachment{std::move(file.id), std::move(file.name), std::nullopt, file.bytes.size()});
    bundle.blob += file.bytes;
  }
  return bundle;
}

std::string manifest_json(const std::vector<Attachment>& manifest) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Attachment& attachment : manifest) list.push_back(attachment_json(attachment));
  return compact_json(list);
}

std::optional<std::string> source_file_name(const std::filesystem::path& source) {
  std::filesystem::path path = source;
  // Steps up past a trailing separator (empty filename) or a "." step: "dir/a.txt/." and
  // "dir/a.txt/" both end at "a.txt". The has_relative_path test stops at a bare root, which then
  // has no name.
  while (!path.empty() && path.has_relative_path() && (path.filename().empty() || path.filename() == ".")) {
    path = path.parent_path();
  }
  const std::filesystem::path name = path.has_relative_path() ? path.filename() : std::filesystem::path();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return display_path(name);
}

std::string attachment_name_for(const std::filesystem::path& source) {
  return source_file_name(source).value_or(std::string(kFallbackFileName));
}

// `index` must be below manifest.size(); it is not checked. Offsets sum sizes up to the first
// entry sharing the id, so a repeated id starts where the first one does. Example: sizes 3, 5, 2
// and index 2 give offset 8, size 2. Each addition is checked against the uint64_t maximum before
// it is made.
std::optional<BlobRange> attachment_range(const std::vector<Attachment>& manifest, std::size_t index) {
  const std::string& id = manifest[index].id;
  uint64_t offset = 0;
  for (std::size_t i = 0; i < manifest.size() && manifest[i].id != id; ++i) {
    if (manifest[i].size > std::numeric_limits<uint64_t>::max() - offset) return std::nullopt;
    offset += manifest[i].size;
  }
  if (manifest[index].size > std::numeric_limits<uint64_t>::max() - offset) return std::nullopt;
  return BlobRange{offset, manifest[index].size};
}

std::optional<std::string_view> attachment_bytes(const std::vector<Attachment>& manifest, std::size_t index,
                                                 std::string_view blob) {
  const auto range = attachment_range(manifest, index);
  // attachment_range has already ruled out overflow of offset plus size, so this sum is exact.
  if (!range || range->offset + range->size > blob.size()) return std::nullopt;
  return blob.substr(range->offset, range->size);
}

std::optional<std::size_t> find_attachment(const std::vector<Attachment>& manifest,
                                           std::string_view id_or_name) {
  // A single pass, so an earlier entry matching by name wins over a later one matching by id.
  for (std::size_t i = 0; i < manifest.size(); ++i)
    if (manifest[i].id == id_or_name || manifest[i].name == id_or_name) return i;
  return std::nullopt;
}

std::string export_file_name(std::string_view stored_name) {
  std::string_view rest = stored_name;
  if (is_drive_prefix(rest)) rest.remove_prefix(2);
  // The last component that is not empty and not "."; trailing separators
  // and "." steps do not end a name.
  std::string_view last;
  // Example: "a/b/./" splits into "a", "b", "." and an empty piece, so `last` is "b". With "C:..\"
  // the drive is dropped first and ".." falls back to kFallbackFileName.
  while (!rest.empty()) {
    const std::size_t separator = rest.find_first_of(kNameSeparators);
    const std::string_view piece = rest.substr(0, separator);
    if (!piece.empty() && piece != ".") last = piece;
    if (separator == std::string_view::npos) break;
    rest.remove_prefix(separator + 1);
  }
  if (last.empty() || last == "..") return std::string(kFallbackFileName);
  std::string name = portable_name(last);
  const std::size_t dot = extension_start(name);
  return fitted_file_name(std::string_view(name).substr(0, dot), "", std::string_view(name).substr(dot));
}

std::size_t extension_start(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A leading dot is no extension: ".bashrc" gives 7, its whole size.
  return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

std::string fitted_file_name(std::string_view stem, std::string_view suffix, std::string_view extension) {
  // An extension that leaves the stem less than half the room is no extension to keep.
  if (extension.size() > kMaxFileNameBytes / 2) {
    const std::string whole = std::string(stem) + std::string(extension);
    return fitted_file_name(whole, suffix, "");
  }
  // The min keeps room from wrapping below zero when suffix and extension together pass the limit.
  // Example: a 300-byte stem with ".txt" gets room 251, giving 255 bytes in all.
  const std::size_t room = kMaxFileNameBytes - std::min(kMaxFileNameBytes, suffix.size() + extension.size());
  std::size_t cut = std::min(stem.size(), room);
  // Back to the start of a character.
  while (cut > 0 && cut < stem.size() && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
  return std::string(stem.substr(0, cut)) + std::string(suffix) + std::string(extension);
}

}  // namespace vandu
