#pragma once
// Read-only access to a ZIP archive held in memory: entry names in stored
// order and whole entries by name, decompressed whatever method they use
// (Zstandard included), each read bounded in size.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fenx {

// An entry that inflates past this many bytes is treated as unreadable: a
// crafted archive of a few kilobytes can otherwise expand to gigabytes.
inline constexpr size_t kMaxZipEntryBytes = 64u * 1024 * 1024;

class ZipReader {
 public:
  // Nothing when the bytes are not a readable archive. The bytes must outlive
  // the reader.
  static std::optional<ZipReader> open(std::string_view bytes);

  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  // Names of all entries in the order the archive stores them; an entry whose
  // name cannot be read is left out.
  std::vector<std::string> entry_names() const;

  // The entry's whole content. Nothing when it is missing, encrypted, uses a
  // method that cannot be decompressed, fails its checksum or inflates past
  // `max_bytes`.
  std::optional<std::string> read(std::string_view name, size_t max_bytes = kMaxZipEntryBytes) const;

  // How streaming an entry ended.
  enum class StreamEnd {
    complete,  // all of it went to the sink, and its size and checksum hold
    stopped,   // the sink asked to stop; the rest was neither read nor checked
    failed,    // as read() fails
  };
  // Receives the entry's content piece by piece, in order; false stops.
  using ChunkSink = std::function<bool(std::string_view chunk)>;
  // The entry's content handed to `sink` as it is inflated, so that only a
  // piece of it is held at a time.
  StreamEnd stream(std::string_view name, size_t max_bytes, const ChunkSink& sink) const;

 private:
  struct Archive;
  explicit ZipReader(std::unique_ptr<Archive> archive);
  std::unique_ptr<Archive> archive_;
};

// CRC-32 as ZIP uses it (reflected polynomial 0xEDB88320), continuing from `crc`.
uint32_t zip_crc32(uint32_t crc, std::string_view bytes);

}  // namespace fenx
